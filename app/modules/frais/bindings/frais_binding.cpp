/*
 * Registers what the fee configuration route works with. The three API services are ensured first,
 * then four controllers go into the registry as factories, so that nothing is built until a lookup
 * asks for it. Each API controller's factory calls ensureRegistered() again to get the service
 * reference it hands over. A refresh hook for the route is set last and reaches the tab controller
 * through the registry.
 */
#include "app/modules/frais/bindings/frais_binding.h"

#include "app/core/navigation/route_args.h"
#include "app/core/service_registry.h"
#include "app/modules/frais/controllers/frais_controller.h"
#include "app/modules/frais/controllers/frais_fourniture_api_controller.h"
#include "app/modules/frais/controllers/parametre_frais_scolarite_api_controller.h"
#include "app/modules/frais/controllers/parametre_paiement_api_controller.h"
#include "app/services/frais_fournitures/frais_fourniture_api_service.h"
#include "app/services/parametres_frais_scolarite/parametre_frais_scolarite_api_service.h"
#include "app/services/parametres_paiement/parametre_paiement_api_service.h"
#include "app/shell/layouts/screen_refresh_hooks.h"

namespace app {

void FraisBinding::dependencies()
{
    ParametrePaiementApiService::ensureRegistered();
    ParametreFraisScolariteApiService::ensureRegistered();
    FraisFournitureApiService::ensureRegistered();
    ServiceRegistry &registry = ServiceRegistry::instance();
    // Read now and captured by value, because the factory runs later, at the first lookup.
    // "?tab=inscription" starts the controller on "inscription"; without a tab argument it starts
    // on "scolarite".
    const QString tab = RouteArgs::current().text(QStringLiteral("tab")).value_or(FraisController::kScolarite);
    registry.lazyPut<FraisController>([tab]() { return std::make_unique<FraisController>(tab); },
                                      RegistryOptions{false, {}});
    registry.lazyPut<ParametreFraisScolariteApiController>(
        []() {
            return std::make_unique<ParametreFraisScolariteApiController>(ParametreFraisScolariteApiService::ensureRegistered());
        },
        RegistryOptions{false, {}});
    registry.lazyPut<ParametrePaiementApiController>(
        []() { return std::make_unique<ParametrePaiementApiController>(ParametrePaiementApiService::ensureRegistered()); },
        RegistryOptions{false, {}});
    registry.lazyPut<FraisFournitureApiController>(
        []() { return std::make_unique<FraisFournitureApiController>(FraisFournitureApiService::ensureRegistered()); },
        RegistryOptions{false, {}});
    ScreenRefreshHooks::set(QStringLiteral("/frais-scolarites"), []() {
        // Looked up at each call rather than captured, since the controller goes away with the
        // route and a kept pointer would dangle.
        auto *controller = ServiceRegistry::instance().findOrNull<FraisController>();
        if (!controller)
            return false;
        controller->refreshOnScreenEnter();
        return true;
    });
}

} // namespace app
