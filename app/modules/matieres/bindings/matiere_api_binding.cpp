/*
 * Registers what the "/matieres" route needs: the service at once, the controller as a lazy
 * factory, and a hook that reloads the screen.
 */
#include "app/modules/matieres/bindings/matiere_api_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/matieres/controllers/matiere_api_controller.h"
#include "app/services/matieres/matiere_api_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

void MatiereApiBinding::dependencies()
{
    MatiereApiService::ensureRegistered();
    ServiceRegistry::instance().lazyPut<MatiereApiController>(
        []() { return std::make_unique<MatiereApiController>(MatiereApiService::ensureRegistered()); },
        RegistryOptions{false, {}});
    // Looks the controller up at each call instead of capturing a pointer, which could outlive it;
    // false tells that there was none.
    ScreenRefreshHooks::set(QStringLiteral("/matieres"), []() {
        auto *controller = ServiceRegistry::instance().findOrNull<MatiereApiController>();
        if (!controller)
            return false;
        // The returned task is not awaited, so true means the reload was started, not finished.
        controller->refreshOnScreenEnter();
        return true;
    });
}

} // namespace app
