/*
 * Sets up the groups route in order: the service is registered first, then a factory that builds
 * the controller on that service, then the hook through which a reload of "/groupes" reaches the
 * controller.
 */
#include "app/modules/groupes/bindings/groupe_api_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/groupes/controllers/groupe_api_controller.h"
#include "app/services/groupes/groupe_api_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

void GroupeApiBinding::dependencies()
{
    GroupeApiService::ensureRegistered();
    ServiceRegistry::instance().lazyPut<GroupeApiController>(
        []() { return std::make_unique<GroupeApiController>(GroupeApiService::ensureRegistered()); },
        RegistryOptions{false, {}});
    ScreenRefreshHooks::set(QStringLiteral("/groupes"), []() {
        // Looked up at each call, not captured: the hook can be called when no controller is
        // registered, and then answers false.
        auto *controller = ServiceRegistry::instance().findOrNull<GroupeApiController>();
        if (!controller)
            return false;
        controller->refreshOnScreenEnter();
        return true;
    });
}

} // namespace app
