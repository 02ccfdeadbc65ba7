/*
 * Registers a factory for the settings controller, so that none is built until the registry is
 * first asked for one.
 */
#include "app/modules/settings/bindings/settings_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/settings/controllers/settings_controller.h"

namespace app {

void SettingsBinding::dependencies()
{
    ServiceRegistry::instance().lazyPut<SettingsController>([]() { return std::make_unique<SettingsController>(); },
                                                           RegistryOptions{false, {}});
}

} // namespace app
