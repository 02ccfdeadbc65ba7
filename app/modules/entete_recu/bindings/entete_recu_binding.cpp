/*
 * Finds the designer controller under its tag or registers a new one, so repeated calls while it
 * is registered give the same instance.
 */
#include "app/modules/entete_recu/bindings/entete_recu_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/entete_recu/controllers/entete_recu_controller.h"
#include "app/services/config_app/parametre_app_api_service.h"

namespace app {

EnteteRecuController *EnteteRecuBinding::ensureController()
{
    // Comes before put(), because the controller starts its load there and that load reads the
    // settings through this service.
    ParametreAppApiService::ensureRegistered();
    ServiceRegistry &registry = ServiceRegistry::instance();
    if (auto *found = registry.findOrNull<EnteteRecuController>(EnteteRecuController::kTag))
        return found;
    // The registry starts it (rights, then the load).
    return registry.put<EnteteRecuController>(std::make_unique<EnteteRecuController>(),
                                              RegistryOptions{false, EnteteRecuController::kTag});
}

void EnteteRecuBinding::dependencies()
{
    ensureController();
}

} // namespace app
