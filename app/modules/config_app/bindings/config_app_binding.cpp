/*
 * Finds or creates the one tagged controller of the configuration screen, settings service first,
 * and hooks the screen's refresh to it.
 */
#include "app/modules/config_app/bindings/config_app_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/config_app/controllers/config_app_controller.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

ConfigAppController *ConfigAppBinding::ensureController()
{
    ParametreAppApiService::ensureRegistered();
    ServiceRegistry &registry = ServiceRegistry::instance();
    if (auto *found = registry.findOrNull<ConfigAppController>(ConfigAppController::kTag))
        return found;
    return registry.put<ConfigAppController>(std::make_unique<ConfigAppController>(),
                                             RegistryOptions{false, ConfigAppController::kTag});
}

void ConfigAppBinding::dependencies()
{
    ensureController();
    // The hook looks the controller up on every call instead of capturing it, so it holds no
    // pointer that could outlive the registration. It answers true once the reload has been
    // started, without waiting for its end.
    ScreenRefreshHooks::set(QStringLiteral("/config-app"), []() {
        ConfigAppController *controller = ensureController();
        if (!controller)
            return false;
        controller->whenDone(controller->refreshOnScreenEnter(), []() {});
        return true;
    });
}

} // namespace app
