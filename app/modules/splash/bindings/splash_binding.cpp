/*
 * Puts a factory for the splash controller in the service registry, where the splash view looks it
 * up while being constructed.
 */
#include "app/modules/splash/bindings/splash_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/splash/controllers/splash_controller.h"

namespace app {

void SplashBinding::dependencies()
{
    ServiceRegistry::instance().lazyPut<SplashController>([]() { return std::make_unique<SplashController>(); },
                                                         RegistryOptions{false, {}});
}

} // namespace app
