#include "app/modules/auth/bindings/auth_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/auth/controllers/auth_controller.h"
#include "app/services/demande_ecole_api_service.h"

namespace app {

void AuthBinding::dependencies()
{
    auto &registry = ServiceRegistry::instance();
    // The controller looks the school request client up when it is built.
    if (!registry.isRegistered<DemandeEcoleApiService>())
        registry.put<DemandeEcoleApiService>(std::make_unique<DemandeEcoleApiService>(), RegistryOptions{true, {}});
    if (!registry.isRegistered<AuthController>())
        registry.put<AuthController>(std::make_unique<AuthController>(), RegistryOptions{true, {}});
}

} // namespace app
