#include "app/services/permissions/parametres_permissions_refresh.h"

#include "app/core/service_registry.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/session/jwt_api_service.h"

#include <stdexcept>

namespace app {

namespace {

QCoro::Task<void> refreshPermissionTargets(QStringList keys, QList<QProperty<bool> *> targets)
{
    auto &registry = ServiceRegistry::instance();
    JwtApiService *session = registry.findOrNull<JwtApiService>();
    if (!session) {
        for (QProperty<bool> *target : targets)
            target->setValue(false);
        co_return;
    }
    QList<bool> before;
    for (const QProperty<bool> *target : targets)
        before << target->value();
    // The refresh below should try the back end even if the last probe failed.
    if (ConnectivityService *connectivity = registry.findOrNull<ConnectivityService>();
        connectivity && connectivity->isConnected())
        connectivity->markServerReachable();
    co_await session->permissions().refreshFromApi();
    // The service may have gone while the refresh ran (sign-out, exit).
    session = registry.findOrNull<JwtApiService>();
    const SessionPermissions *permissions = session ? &session->permissions() : nullptr;
    const bool knowsNothing = !permissions || permissions->knowsNothing();
    for (int i = 0; i < keys.size(); ++i) {
        const bool granted = permissions && permissions->has(keys.at(i));
        if (!granted && knowsNothing && before.at(i))
            continue;
        targets.at(i)->setValue(granted);
    }
}

} // namespace

QCoro::Task<void> refreshJwtPermissionFlags(QStringList keys, QList<QProperty<bool> *> targets)
{
    // Thrown by the call itself, before any target is read or set.
    if (keys.size() != targets.size())
        throw std::invalid_argument("keys et targets doivent avoir la même longueur");
    return refreshPermissionTargets(std::move(keys), std::move(targets));
}

} // namespace app
