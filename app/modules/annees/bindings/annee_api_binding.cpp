/*
 * Registers what the academic years route needs, service before controller.
 */
#include "app/modules/annees/bindings/annee_api_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/annees/controllers/annee_api_controller.h"
#include "app/services/annees/annee_api_service.h"

namespace app {

void AnneeApiBinding::dependencies()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    if (!registry.isRegistered<AnneeApiService>()) {
        // Its start only makes its client: nothing to wait for.
        registry.put<AnneeApiService>(std::make_unique<AnneeApiService>());
    }
    // The factory runs at the first lookup and dereferences the service it finds, so the service
    // must still be registered by then.
    registry.lazyPut<AnneeApiController>(
        []() { return std::make_unique<AnneeApiController>(*ServiceRegistry::instance().find<AnneeApiService>()); },
        RegistryOptions{false, {}});
}

} // namespace app
