/*
 * Registers the list controller that the "/classes" page looks up, together with a hook that
 * refreshes the list when the screen is entered.
 */
#include "app/modules/classes/bindings/classes_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/classes/controllers/classe_list_controller.h"
#include "app/services/classes/classe_api_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

void ClassesBinding::dependencies()
{
    ClasseApiService::ensureRegistered();
    ServiceRegistry::instance().lazyPut<ClasseListController>(
        []() { return std::make_unique<ClasseListController>(ClasseApiService::ensureRegistered()); },
        RegistryOptions{false, {}});
    ScreenRefreshHooks::set(QStringLiteral("/classes"), []() {
        auto *controller = ServiceRegistry::instance().findOrNull<ClasseListController>();
        // The controller is looked up at each call, not captured, so no pointer outlives it; false
        // reports that nothing was refreshed.
        if (!controller)
            return false;
        controller->refreshOnScreenEnter();
        return true;
    });
}

} // namespace app
