/*
 * Registers a factory for the profile controller, so that registering builds nothing and the
 * controller is made when it is looked up.
 */
#include "app/modules/profile/bindings/profile_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/profile/controllers/profile_controller.h"

namespace app {

void ProfileBinding::dependencies()
{
    ServiceRegistry::instance().lazyPut<ProfileController>([]() { return std::make_unique<ProfileController>(); },
                                                          RegistryOptions{false, {}});
}

} // namespace app
