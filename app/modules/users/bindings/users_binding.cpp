/*
 * Registers, for one users mode, a controller made on demand and a hook that reloads it, over a
 * users service shared by the modes.
 */
#include "app/modules/users/bindings/users_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/users/controllers/users_api_controller.h"
#include "app/services/users/user_api_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

void UsersBinding::ensureService()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    if (!registry.isRegistered<UserApiService>())
        registry.put<UserApiService>(std::make_unique<UserApiService>());
}

void UsersBinding::dependencies()
{
    ensureService();
    // The lambdas capture this local copy, so they do not depend on the binding still existing
    // when they run.
    const UsersMode mode = m_mode;
    ServiceRegistry::instance().lazyPut<UsersApiController>(
        [mode]() {
            return std::make_unique<UsersApiController>(mode, *ServiceRegistry::instance().find<UserApiService>());
        },
        RegistryOptions{false, UsersApiController::tagOf(mode)});
    // The controller is looked up at each call, since it may not be made yet or be gone; false
    // then says that nothing was reloaded.
    ScreenRefreshHooks::set(UsersApiController::routeOf(mode), [mode]() {
        UsersApiController *controller = UsersApiController::registered(mode);
        if (!controller)
            return false;
        controller->refreshOnScreenEnter();
        return true;
    });
}

} // namespace app
