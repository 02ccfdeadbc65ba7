#include "auth_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/auth/controllers/auth_controller.h"

namespace app {

void AuthBinding::dependencies()
{
    auto &registry = ServiceRegistry::instance();
    if (!registry.isRegistered<AuthController>())
        registry.put<AuthController>(std::make_unique<AuthController>(), RegistryOptions{true, {}});
}

} // namespace app
