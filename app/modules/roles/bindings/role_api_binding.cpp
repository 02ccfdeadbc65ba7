/*
 * Registers what the role list needs and hooks the screen's reload to the controller, which is
 * looked up by type when it is wanted.
 */
#include "app/modules/roles/bindings/role_api_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/roles/controllers/role_api_controller.h"
#include "app/services/roles/role_api_service.h"
#include "app/services/schools/school_api_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

void RoleApiBinding::dependencies()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    RoleApiService::ensureRegistered();
    if (!registry.isRegistered<SchoolApiService>())
        registry.put<SchoolApiService>(std::make_unique<SchoolApiService>());
    registry.lazyPut<RoleApiController>(
        []() { return std::make_unique<RoleApiController>(RoleApiService::ensureRegistered()); },
        RegistryOptions{false, {}});
    // The hook looks the controller up at each call and keeps no pointer to it, so it can answer
    // false when there is none to refresh.
    ScreenRefreshHooks::set(QStringLiteral("/roles"), []() {
        auto *controller = ServiceRegistry::instance().findOrNull<RoleApiController>();
        if (!controller)
            return false;
        controller->refreshOnScreenEnter();
        return true;
    });
}

} // namespace app
