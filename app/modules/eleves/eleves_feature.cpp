#include "app/modules/eleves/eleves_feature.h"

#include "app/core/service_registry.h"
#include "app/services/eleves/eleve_api_service.h"

#include <memory>

namespace app {

FeatureModule elevesFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("eleves");
    feature.startupRows.push_back(onInitServiceRow<EleveApiService>("EleveApiService", StartupPlace::EleveApiService));
    // Literal names: the declarations may be read while statics are still
    // being made.
    const QString eleves = QStringLiteral("eleves");
    feature.syncedTables = {eleves};
    feature.syncSteps = {QStringLiteral("syncEleves")};
    feature.discardTables = {eleves};
    return feature;
}

} // namespace app
