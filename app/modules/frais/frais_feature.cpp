/*
 * Declares the school fees feature to the application and builds its pages. fraisFeature() only
 * fills in a description: startup rows, routes, a menu entry and the names used for
 * synchronisation. The page functions are passed as pointers and run later; two of them look their
 * controller up in the service registry at that point and show an error page when it is not
 * registered.
 */
#include "app/modules/frais/frais_feature.h"

#include "app/core/service_registry.h"
#include "app/modules/frais/bindings/frais_binding.h"
#include "app/modules/frais/bindings/frais_inscription_redirect.h"
#include "app/modules/frais/bindings/parametres_paiement_binding.h"
#include "app/modules/frais/controllers/frais_controller.h"
#include "app/modules/frais/controllers/parametre_paiement_api_controller.h"
#include "app/modules/frais/views/frais_view.h"
#include "app/modules/frais/views/parametres_paiement_view.h"
#include "app/services/parametres_frais_scolarite/parametre_frais_scolarite_api_service.h"
#include "app/services/parametres_paiement/parametre_paiement_api_service.h"
#include "app/shell/layouts/main_layout.h"
#include "app/widgets/route_scope.h"
#include "app/widgets/state_view.h"

#include <QPointer>

#include <memory>

namespace app {

namespace {

QWidget *buildFraisPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<FraisController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    // Back from a page above: the rights as the back end has them now.
    QPointer<FraisController> held(controller);
    // The callback is stored with the page and may run after the controller has been removed, so
    // it goes through a QPointer and does nothing once that is null.
    return new MainLayout(new RouteScope(new FraisView(*controller), QStringLiteral("/frais-scolarites"), [held]() {
        if (held)
            held->refreshOnScreenEnter();
    }));
}

QWidget *buildParametresPaiementPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<ParametrePaiementApiController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    auto *view = new ParametresPaiementView(*controller);
    // Called after the view is built, so that a view connecting in its constructor does not miss
    // the signals of the first load.
    controller->open();
    return new MainLayout(view);
}

// Never shown: the route's guard opens the fee screen first.
QWidget *buildFraisInscriptionPage()
{
    return new MainLayout(new StateView(StateView::Kind::Error));
}

} // namespace

FeatureModule fraisFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("frais");
    feature.startupRows.push_back(onInitServiceRow<ParametrePaiementApiService>(
        "ParametrePaiementApiService", StartupPlace::ParametrePaiementApiService));
    feature.startupRows.push_back(onInitServiceRow<ParametreFraisScolariteApiService>(
        "ParametreFraisScolariteApiService", StartupPlace::ParametreFraisScolariteApiService));
    // Literal names: the declarations may be read while statics are still
    // being made.
    const QString viewKey = QStringLiteral("afficher_frais_scolarite");
    // The three routes and the menu entry share one permission key, so the entry is not offered to
    // someone whose access to its page would be refused.
    feature.routes.push_back({QStringLiteral("/frais-scolarites"), &buildFraisPage,
                              []() { return std::make_unique<FraisBinding>(); }, {},
                              RouteAccess::permission(viewKey)});
    feature.routes.push_back({QStringLiteral("/parametres-paiement"), &buildParametresPaiementPage,
                              []() { return std::make_unique<ParametresPaiementBinding>(); }, {},
                              RouteAccess::permission(viewKey)});
    // This route has no binding, hence the empty braces, but it does have a guard, which the two
    // others lack.
    feature.routes.push_back({QStringLiteral("/frais-inscription"), &buildFraisInscriptionPage, {},
                              {[]() { return std::make_unique<FraisInscriptionRedirect>(); }},
                              RouteAccess::permission(viewKey)});
    MenuEntryDecl entry;
    entry.section = QStringLiteral("settings");
    entry.titleKey = QStringLiteral("nav_school_fees");
    entry.route = QStringLiteral("/frais-scolarites");
    entry.action = MenuAction::Routine;
    entry.keys = {{viewKey}};
    entry.after = QStringLiteral("/mentions");
    feature.menuEntries << entry;
    const QString paiement = QStringLiteral("parametres_paiement");
    const QString fournitures = QStringLiteral("frais_fournitures");
    const QString scolarite = QStringLiteral("parametre_frais_scolarite");
    // The same three tables are listed for synchronising and for discarding, and the steps below
    // follow their order. A table added to the feature has to be entered in each of these lists.
    feature.syncedTables = {paiement, fournitures, scolarite};
    feature.syncSteps = {QStringLiteral("syncParametresPaiement"), QStringLiteral("syncFraisFournitures"),
                         QStringLiteral("syncParametresFraisScolarite")};
    // The third group is keyed "frais_scolarite", which differs from the table name held in
    // scolarite, so the constant cannot take its place here.
    feature.pendingGroups = {{paiement, 110}, {fournitures, 120}, {QStringLiteral("frais_scolarite"), 130}};
    feature.discardTables = {paiement, fournitures, scolarite};
    return feature;
}

} // namespace app
