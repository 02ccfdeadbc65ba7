#include "app/modules/users/users_feature.h"

#include "app/core/service_registry.h"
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
    // Written out: the declarations are read before other files' statics
    // may be ready.
    const QString table = QStringLiteral("users");
    f.syncSteps << QStringLiteral("syncUsers");
    f.pendingGroups = {{table, 40}};
    f.discardTables << table;
    // The assignments follow their user (references in the schema) and are
    // never discarded on their own.
    f.syncedTables << table << QStringLiteral("utilisateur_classe") << QStringLiteral("utilisateur_groupe");
    return f;
}

} // namespace app
