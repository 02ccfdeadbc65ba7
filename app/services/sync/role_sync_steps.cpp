/*
 * Builds the roles table step on whichever role and permission services work on this run's
 * database. Each call of tableStep() first settles the two services, registered or owned by this
 * object, then reuses the cached step or rebuilds it when either has changed. The permissions
 * service comes in only after the table's own run, through the afterRun hook.
 */
#include "app/services/sync/role_sync_steps.h"

#include "app/core/service_registry.h"
#include "app/database/app_database.h"
#include "app/services/roles/permission_api_service.h"
#include "app/services/roles/role_api_service.h"
#include "app/services/sync/sync_rest_client.h"

#include <functional>

namespace app {

namespace {

// The registered service of type S when it works on `database`; made and
// registered when none is and `database` is the program's.
template<class S>
S *roleFamilyServiceOn(AppDatabase &database)
{
    // A registered service on another database gives null rather than being replaced, and the
    // caller then falls back to its own instance.
    S *registered = ServiceRegistry::instance().findOrNull<S>();
    if (registered)
        return &registered->database() == &database ? registered : nullptr;
    if (&database != &AppDatabase::instance())
        return nullptr;
    return &S::ensureRegistered();
}

// A coroutine taking its arguments by value: the fence copy lives in its frame across the
// suspension, while the service is a bare pointer that must outlive it.
QCoro::Task<void> pushGrantsAfterRoles(PermissionApiService *permissions, SyncFence fence)
{
    co_await permissions->syncPendingLocalRolePermissions(fence.instanceId(), std::nullopt, fence);
}

} // namespace

RoleSyncSteps::RoleSyncSteps(SyncStepContext context)
    : m_context(context)
{
}

RoleSyncSteps::~RoleSyncSteps() = default;

RoleApiService &RoleSyncSteps::roleService()
{
    if (RoleApiService *registered = roleFamilyServiceOn<RoleApiService>(m_context.database))
        return *registered;
    if (!m_ownRoles)
        m_ownRoles = std::make_unique<RoleApiService>(m_context.client.context(), &m_context.database);
    return *m_ownRoles;
}

PermissionApiService &RoleSyncSteps::permissionService()
{
    if (PermissionApiService *registered = roleFamilyServiceOn<PermissionApiService>(m_context.database))
        return *registered;
    if (!m_ownPermissions)
        m_ownPermissions = std::make_unique<PermissionApiService>(m_context.client.context(), &m_context.database);
    return *m_ownPermissions;
}

TableSyncStep &RoleSyncSteps::tableStep()
{
    RoleApiService &roles = roleService();
    PermissionApiService &permissions = permissionService();
    // The configuration is bound to these two services, so a change of either makes the cached
    // step stale. Rebuilding destroys the old step and ends any reference returned earlier.
    if (!m_step || m_boundRoles != &roles || m_boundPermissions != &permissions) {
        TableSyncConfig config = roles.syncConfig();
        config.afterRun = std::bind_front(&pushGrantsAfterRoles, &permissions);
        m_step = std::make_unique<TableSyncStep>(std::move(config), m_context.service, m_context.client);
        m_boundRoles = &roles;
        m_boundPermissions = &permissions;
    }
    return *m_step;
}

QList<SyncStep> RoleSyncSteps::steps()
{
    // Passes a function instead of a step, so building this list neither looks up nor creates a
    // service.
    return {app::tableStep(RoleApiService::kStep, RoleApiService::kTable,
                           [this]() -> TableSyncStep & { return tableStep(); })};
}

} // namespace app
