#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The roles and their permission keys: "/roles" (behind "afficher_role")
// and "/assign-role-permission" (behind "assigner"), the menu entry in the
// users group after the connected users, the roles and permissions
// services' start-up rows (right after the classes service's), the step
// "syncRoles", the tables "roles", "permissions" and "role_permission"
// and their groups in the pending-changes view.
FeatureModule rolesFeature();

} // namespace app
