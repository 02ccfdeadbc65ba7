/*
 * Puts a factory for the controller in the registry, so none of its code runs until something asks
 * for it.
 */
#include "app/modules/two_fa/bindings/two_fa_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/two_fa/controllers/two_fa_controller.h"

namespace app {

void TwoFaBinding::dependencies()
{
    ServiceRegistry::instance().lazyPut<TwoFaController>([]() { return std::make_unique<TwoFaController>(); },
                                                        RegistryOptions{false, {}});
}

} // namespace app
