/*
 * Answers permission questions from a session looked up on each call, so a sign-out or a new
 * session counts at once. Plain checks go through has(); refreshFlags instead lets the shared
 * refresh write into local properties.
 */
#include "app/services/permissions/permission_service.h"

#include "app/core/service_registry.h"
#include "app/services/permissions/parametres_permissions_refresh.h"
#include "app/services/session/jwt_api_service.h"

namespace app {

PermissionService::PermissionService(SessionLookup session) : m_session(std::move(session)) {}

JwtApiService *PermissionService::session() const
{
    // A lookup given to the constructor is final: its null does not fall back to the registry.
    return m_session ? m_session() : ServiceRegistry::instance().findOrNull<JwtApiService>();
}

bool PermissionService::has(const QString &key) const
{
    const JwtApiService *s = session();
    return s && s->store().isLoggedIn() && s->permissions().has(key);
}

PermissionFlags PermissionService::flagsOf(const QString &resource) const
{
    const QStringList keys = PermissionFlags::keysOf(resource);
    // Positions follow both keysOf() and the field order of PermissionFlags; change them together.
    return {has(keys.at(0)), has(keys.at(1)), has(keys.at(2)), has(keys.at(3))};
}

QCoro::Task<PermissionFlags> PermissionService::refreshFlags(QString resource, PermissionFlags shown) const
{
    // Seeded with the shown rights, because the refresh keeps a true value when the session knows
    // nothing. These locals outlive the pointers: the coroutine frame lasts through the await.
    QProperty<bool> view(shown.view);
    QProperty<bool> create(shown.create);
    QProperty<bool> edit(shown.edit);
    QProperty<bool> remove(shown.remove);
    // Named first: GCC 12 cannot hold a braced list inside a co_await operand.
    const QList<QProperty<bool> *> targets{&view, &create, &edit, &remove};
    co_await refreshJwtPermissionFlags(PermissionFlags::keysOf(resource), targets);
    co_return PermissionFlags{view.value(), create.value(), edit.value(), remove.value()};
}

} // namespace app
