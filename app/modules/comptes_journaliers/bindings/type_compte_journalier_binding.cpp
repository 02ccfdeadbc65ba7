/*
 * Prepares the account types route: the service first, then the controller's factory, then a hook
 * that refreshes the screen and reports whether there was a controller to refresh.
 */
#include "app/modules/comptes_journaliers/bindings/type_compte_journalier_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/comptes_journaliers/controllers/type_compte_journalier_controller.h"
#include "app/services/type_compte_journalier/type_compte_journalier_api_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

void TypeCompteJournalierBinding::dependencies()
{
    TypeCompteJournalierApiService::ensureRegistered();
    ServiceRegistry::instance().lazyPut<TypeCompteJournalierController>(
        []() { return std::make_unique<TypeCompteJournalierController>(TypeCompteJournalierApiService::ensureRegistered()); },
        RegistryOptions{false, {}});
    ScreenRefreshHooks::set(QStringLiteral("/types-compte-journalier"), []() {
        // Found again by type at each call, since a pointer captured here could outlive the
        // controller.
        auto *controller = ServiceRegistry::instance().findOrNull<TypeCompteJournalierController>();
        if (!controller)
            return false;
        // The hook answers true whatever the refresh later yields.
        controller->refreshOnScreenEnter();
        return true;
    });
}

} // namespace app
