/*
 * Prepares the services the route needs and leaves a factory for the controller, to be run with
 * the argument read here.
 */
#include "app/modules/roles/bindings/assign_role_permission_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/roles/controllers/assign_role_permission_controller.h"
#include "app/services/roles/permission_api_service.h"
#include "app/services/roles/role_api_service.h"

namespace app {

void AssignRolePermissionBinding::dependencies()
{
    const Router *router = Router::current();
    const QVariant argument = router ? router->arguments() : QVariant();
    PermissionApiService::ensureRegistered();
    RoleApiService::ensureRegistered();
    // The argument is copied into the factory, because the router may already hold another route's
    // arguments when the controller is built.
    ServiceRegistry::instance().lazyPut<AssignRolePermissionController>(
        [argument]() {
            return std::make_unique<AssignRolePermissionController>(PermissionApiService::ensureRegistered(),
                                                                    RoleApiService::ensureRegistered(), argument);
        },
        RegistryOptions{false, {}});
}

} // namespace app
