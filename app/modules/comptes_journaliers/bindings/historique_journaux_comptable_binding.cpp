/*
 * Prepares the accounting journal route: the two services, a controller factory that takes its
 * account filter from the route's arguments, and a hook that reloads the list if the controller
 * can be found.
 */
#include "app/modules/comptes_journaliers/bindings/historique_journaux_comptable_binding.h"

#include "app/core/service_registry.h"
#include "app/modules/comptes_journaliers/controllers/historique_journaux_comptable_controller.h"
#include "app/services/comptes_journaliers/compte_journalier_api_service.h"
#include "app/services/historiques_journaux/historique_journaux_comptable_api_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

void HistoriqueJournauxComptableBinding::dependencies()
{
    HistoriqueJournauxComptableApiService::ensureRegistered();
    CompteJournalierApiService::ensureRegistered();
    ServiceRegistry::instance().lazyPut<HistoriqueJournauxComptableController>(
        []() {
            // Read inside the factory, so the filter follows the router's arguments at the moment
            // the controller is built, not when the binding runs. With no current router, an
            // invalid QVariant goes to compteFilterFrom instead.
            const Router *router = Router::current();
            const auto compte =
                HistoriqueJournauxComptableController::compteFilterFrom(router ? router->arguments() : QVariant());
            return std::make_unique<HistoriqueJournauxComptableController>(
                HistoriqueJournauxComptableApiService::ensureRegistered(), CompteJournalierApiService::ensureRegistered(),
                compte);
        },
        RegistryOptions{false, {}});
    ScreenRefreshHooks::set(QStringLiteral("/historiques-journaux-comptables"), []() {
        auto *controller = ServiceRegistry::instance().findOrNull<HistoriqueJournauxComptableController>();
        if (!controller)
            return false;
        // Only the list is reloaded here; the account filter was handed over at construction and
        // is not read again from the route.
        controller->refreshList();
        return true;
    });
}

} // namespace app
