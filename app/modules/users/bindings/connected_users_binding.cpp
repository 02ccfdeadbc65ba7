/*
 * Registers the connected-users controller to be made on demand over the shared users service.
 */
#include "app/modules/users/bindings/connected_users_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/users/bindings/users_binding.h"
#include "app/modules/users/controllers/connected_users_controller.h"
#include "app/services/users/user_api_service.h"

namespace app {

void ConnectedUsersBinding::dependencies()
{
    // Comes first because the factory below dereferences the service it looks up.
    UsersBinding::ensureService();
    ServiceRegistry::instance().lazyPut<ConnectedUsersController>(
        []() {
            return std::make_unique<ConnectedUsersController>(*ServiceRegistry::instance().find<UserApiService>());
        },
        RegistryOptions{false, {}});
}

} // namespace app
