/*
 * Registers the two services the timetable needs, a factory that builds its controller from them,
 * and a refresh hook for its route. The hook returns false when the lookup yields no controller,
 * and true once it has started the refresh, without waiting for the refresh to finish.
 */
#include "app/modules/emploi_du_temps/bindings/emploi_du_temps_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/emploi_du_temps/controllers/emploi_du_temps_controller.h"
#include "app/services/classes/classe_api_service.h"
#include "app/services/cours/cour_api_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

void EmploiDuTempsBinding::dependencies()
{
    CourApiService::ensureRegistered();
    ClasseApiService::ensureRegistered();
    ServiceRegistry::instance().lazyPut<EmploiDuTempsController>(
        []() {
            return std::make_unique<EmploiDuTempsController>(CourApiService::ensureRegistered(),
                                                             ClasseApiService::ensureRegistered());
        },
        RegistryOptions{false, {}});
    ScreenRefreshHooks::set(EmploiDuTempsController::kRoute, []() {
        auto *controller = ServiceRegistry::instance().findOrNull<EmploiDuTempsController>();
        if (!controller)
            return false;
        controller->refreshOnScreenEnter();
        return true;
    });
}

} // namespace app
