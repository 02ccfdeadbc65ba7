#include "app/modules/classes/classes_feature.h"

#include "app/core/service_registry.h"
#include "app/services/classes/classe_api_service.h"

#include <memory>

namespace app {

FeatureModule classesFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("classes");
    // After the language service, before the synchronisation service, which
    // runs its steps on this service's entry points.
    feature.startupRows.push_back(
        {QStringLiteral("ClasseApiService"), []() { return ServiceRegistry::instance().isRegistered<ClasseApiService>(); },
         false,
         []() -> QCoro::Task<> {
             auto service = std::make_unique<ClasseApiService>();
             co_await service->onInit();
             ServiceRegistry::instance().put<ClasseApiService>(std::move(service));
         },
         {}});
    // Literal names: the declarations may be read while statics are still
    // being made (the service's own constants among them).
    const QString classes = QStringLiteral("classes");
    const QString subjects = QStringLiteral("matiere_classe");
    feature.syncedTables = {classes, subjects};
    feature.syncSteps = {QStringLiteral("syncClasses"), QStringLiteral("syncMatiereClasses")};
    feature.pendingGroups = {{classes, 70}, {subjects, 140}};
    feature.discardTables = {classes, subjects};
    return feature;
}

} // namespace app
