#pragma once

#include "app/services/sync/sync_step.h"
#include "app/services/sync/table_sync_config.h"
#include "app/services/sync/table_sync_step.h"

#include <memory>

namespace app {

class PermissionApiService;
class RoleApiService;

// The roles step ("syncRoles"): a table step over the roles table built on
// the roles service's sync entry point: the waiting roles pushed (a role
// made offline swaps to its server id with its grants and users), the
// reconciliation in pages of 200, then the grants and withdrawals that
// wait, through the permissions service. A failure that escapes it ends
// the run.
class RoleSyncSteps : public SyncStepGroup
{
public:
    explicit RoleSyncSteps(SyncStepContext context);
    ~RoleSyncSteps() override;

    QList<SyncStep> steps() override;

private:
    // The registered services when they work on this run's database (made
    // and registered when none is and the run works on the program's
    // database), else the step's own; the table step follows them.
    RoleApiService &roleService();
    PermissionApiService &permissionService();
    TableSyncStep &tableStep();

    SyncStepContext m_context;
    std::unique_ptr<RoleApiService> m_ownRoles;
    std::unique_ptr<PermissionApiService> m_ownPermissions;
    RoleApiService *m_boundRoles = nullptr;
    PermissionApiService *m_boundPermissions = nullptr;
    std::unique_ptr<TableSyncStep> m_step;
};

} // namespace app
