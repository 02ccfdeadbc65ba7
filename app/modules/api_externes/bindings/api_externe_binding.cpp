/*
 * Registers what the external accounts route needs: the service, a lazily made controller, and a
 * hook that reloads the screen in place.
 */
#include "app/modules/api_externes/bindings/api_externe_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/api_externes/controllers/api_externe_controller.h"
#include "app/services/api_externes/api_externe_api_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

void ApiExterneBinding::dependencies()
{
    ApiExterneApiService::ensureRegistered();
    ServiceRegistry::instance().lazyPut<ApiExterneController>(
        []() { return std::make_unique<ApiExterneController>(ApiExterneApiService::ensureRegistered()); },
        RegistryOptions{false, {}});
    ScreenRefreshHooks::set(QStringLiteral("/api-externes"), []() {
        auto *controller = ServiceRegistry::instance().findOrNull<ApiExterneController>();
        // False tells the caller that no controller was there to reload.
        if (!controller)
            return false;
        // The task is not awaited, so true means the reload was started, not finished.
        controller->refreshOnScreenEnter();
        return true;
    });
}

} // namespace app
