/*
 * Prepares the daily accounts route: both services are made sure of first, then the controller's
 * factory is declared, and last a hook that reloads the screen on demand. The hook answers false
 * when no controller can be found, and true once a reload has been asked for.
 */
#include "app/modules/comptes_journaliers/bindings/compte_journalier_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/comptes_journaliers/controllers/compte_journalier_controller.h"
#include "app/services/comptes_journaliers/compte_journalier_api_service.h"
#include "app/services/type_compte_journalier/type_compte_journalier_api_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

void CompteJournalierBinding::dependencies()
{
    CompteJournalierApiService::ensureRegistered();
    TypeCompteJournalierApiService::ensureRegistered();
    ServiceRegistry::instance().lazyPut<CompteJournalierController>(
        []() {
            return std::make_unique<CompteJournalierController>(CompteJournalierApiService::ensureRegistered(),
                                                                TypeCompteJournalierApiService::ensureRegistered());
        },
        RegistryOptions{false, {}});
    ScreenRefreshHooks::set(QStringLiteral("/comptes-journalier"), []() {
        // Looked up at each call instead of captured, so the hook holds no pointer that would
        // dangle once the controller is dropped.
        auto *controller = ServiceRegistry::instance().findOrNull<CompteJournalierController>();
        if (!controller)
            return false;
        // The returned task is not awaited: true means the reload has begun, not that its data has
        // arrived.
        controller->refreshOnScreenEnter();
        return true;
    });
}

} // namespace app
