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
    feature.syncedTables = {ClasseApiService::kTable, ClasseApiService::kSubjectsTable};
    feature.syncSteps = {QStringLiteral("syncClasses"), QStringLiteral("syncMatiereClasses")};
    feature.pendingGroups = {{ClasseApiService::kTable, 70}, {ClasseApiService::kSubjectsTable, 140}};
    feature.discardTables = {ClasseApiService::kTable, ClasseApiService::kSubjectsTable};
    return feature;
}

} // namespace app
