/*
 * Sets up what the sections list needs: both API services at once, its controller through a lazy
 * factory, and a hook that refreshes the controller for the "/sections" route.
 */
#include "app/modules/sections/bindings/sections_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/sections/controllers/section_list_controller.h"
#include "app/services/classes/classe_api_service.h"
#include "app/services/sections/section_api_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

void SectionsBinding::dependencies()
{
    SectionApiService::ensureRegistered();
    ClasseApiService::ensureRegistered();
    ServiceRegistry::instance().lazyPut<SectionListController>(
        []() {
            return std::make_unique<SectionListController>(SectionApiService::ensureRegistered(),
                                                           ClasseApiService::ensureRegistered());
        },
        RegistryOptions{false, {}});
    ScreenRefreshHooks::set(QStringLiteral("/sections"), []() {
        auto *controller = ServiceRegistry::instance().findOrNull<SectionListController>();
        // No controller is created just to be refreshed; false reports that nothing was done.
        if (!controller)
            return false;
        // The task is not awaited, so true means begun, not finished.
        controller->refreshOnScreenEnter();
        return true;
    });
}

} // namespace app
