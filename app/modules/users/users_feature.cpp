#include "app/modules/users/users_feature.h"

#include "app/core/service_registry.h"
#include "app/services/sync/user_sync_steps.h"
#include "app/services/users/user_api_service.h"

#include <memory>

namespace app {

FeatureModule usersFeature()
{
    FeatureModule f;
    f.name = QStringLiteral("users");
    ServiceRow service;
    service.typeName = QStringLiteral("UserApiService");
    service.isRegistered = []() { return ServiceRegistry::instance().isRegistered<UserApiService>(); };
    service.run = []() -> QCoro::Task<> {
        auto made = std::make_unique<UserApiService>();
        co_await made->onInit();
        ServiceRegistry::instance().put<UserApiService>(std::move(made));
    };
    service.after = QStringLiteral("JwtApiService");
    f.startupRows.push_back(service);
    f.syncSteps << UserSyncSteps::kStep;
    f.pendingGroups = {{UserApiService::kTable, 40}};
    f.discardTables << UserApiService::kTable;
    // The assignments follow their user (references in the schema) and are
    // never discarded on their own.
    f.syncedTables << UserApiService::kTable << QStringLiteral("utilisateur_classe")
                   << QStringLiteral("utilisateur_groupe");
    return f;
}

} // namespace app
