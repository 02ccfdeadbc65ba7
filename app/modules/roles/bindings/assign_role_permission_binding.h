#pragma once

#include "app/core/navigation/router.h"

namespace app {

// "/assign-role-permission": the permissions and roles services
// (registered for good when missing) and a controller for the role the
// route was opened with, new at each visit and dropped with the route.
class AssignRolePermissionBinding : public Binding
{
public:
    void dependencies() override;
};

} // namespace app
