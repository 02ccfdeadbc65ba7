/*
 * Ensures the payment parameters service, then registers a factory for its controller. The factory
 * runs at lookup and takes its service reference from ensureRegistered() again, so it holds no
 * pointer itself.
 */
#include "app/modules/frais/bindings/parametres_paiement_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/frais/controllers/parametre_paiement_api_controller.h"
#include "app/services/parametres_paiement/parametre_paiement_api_service.h"

namespace app {

void ParametresPaiementBinding::dependencies()
{
    ParametrePaiementApiService::ensureRegistered();
    ServiceRegistry::instance().lazyPut<ParametrePaiementApiController>(
        []() { return std::make_unique<ParametrePaiementApiController>(ParametrePaiementApiService::ensureRegistered()); },
        RegistryOptions{false, {}});
}

} // namespace app
