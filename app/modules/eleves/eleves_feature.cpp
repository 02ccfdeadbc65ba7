#include "app/modules/eleves/eleves_feature.h"

#include "app/core/service_registry.h"
#include "app/services/eleves/eleve_api_service.h"

#include <memory>

namespace app {

FeatureModule elevesFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("eleves");
    // After the classes service, before the synchronisation service, whose
    // students step runs this service's reconciliation.
    feature.startupRows.push_back(
        {QStringLiteral("EleveApiService"), []() { return ServiceRegistry::instance().isRegistered<EleveApiService>(); },
         false,
         []() -> QCoro::Task<> {
             auto service = std::make_unique<EleveApiService>();
             co_await service->onInit();
             ServiceRegistry::instance().put<EleveApiService>(std::move(service));
         },
         {},
         QStringLiteral("ClasseApiService")});
    // Literal names: the declarations may be read while statics are still
    // being made.
    const QString eleves = QStringLiteral("eleves");
    feature.syncedTables = {eleves};
    feature.syncSteps = {QStringLiteral("syncEleves")};
    feature.discardTables = {eleves};
    return feature;
}

} // namespace app
