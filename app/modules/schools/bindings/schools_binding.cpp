/*
 * Registers the service first, then the controller's factory, then the menu's reload hook, which
 * looks the controller up at each call.
 */
#include "app/modules/schools/bindings/schools_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/schools/controllers/schools_controller.h"
#include "app/services/schools/school_api_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

void SchoolsBinding::ensureService()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    if (!registry.isRegistered<SchoolApiService>())
        registry.put<SchoolApiService>(std::make_unique<SchoolApiService>());
}

void SchoolsBinding::dependencies()
{
    ensureService();
    // The factory dereferences the service it finds, so ensureService has to run before the first
    // lookup.
    ServiceRegistry::instance().lazyPut<SchoolsController>(
        []() { return std::make_unique<SchoolsController>(*ServiceRegistry::instance().find<SchoolApiService>()); },
        RegistryOptions{false, {}});
    ScreenRefreshHooks::set(SchoolsController::kRoute, []() {
        SchoolsController *controller = SchoolsController::registered();
        if (!controller)
            return false;
        // The reload is started, not awaited; true only says that it was launched.
        controller->whenDone(controller->refreshOnScreenEnter(), []() {});
        return true;
    });
}

} // namespace app
