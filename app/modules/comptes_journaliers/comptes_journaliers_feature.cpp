/*
 * Declares the three daily accounts screens to the shell: their routes, menu entries, synchronised
 * tables and page builders. Each route pairs a page builder with a binding factory and a
 * permission. The builders look their controller up in the registry, where the binding has
 * declared it, so the binding has to run before the page is built. Each page is a view wrapped in
 * a RouteScope, which carries the refresh callback, inside the main layout.
 */
#include "app/modules/comptes_journaliers/comptes_journaliers_feature.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/comptes_journaliers/bindings/compte_journalier_binding.h"
#include "app/modules/comptes_journaliers/bindings/historique_journaux_comptable_binding.h"
#include "app/modules/comptes_journaliers/bindings/type_compte_journalier_binding.h"
#include "app/modules/comptes_journaliers/controllers/compte_journalier_controller.h"
#include "app/modules/comptes_journaliers/controllers/historique_journaux_comptable_controller.h"
#include "app/modules/comptes_journaliers/controllers/type_compte_journalier_controller.h"
#include "app/modules/comptes_journaliers/views/compte_journalier_view.h"
#include "app/widgets/route_scope.h"
#include "app/modules/comptes_journaliers/views/historique_journaux_comptable_view.h"
#include "app/modules/comptes_journaliers/views/type_compte_journalier_view.h"
#include "app/shell/layouts/main_layout.h"
#include "app/widgets/state_view.h"

#include <QPointer>
#include <QPushButton>

#include <memory>

namespace app {

namespace {

// The controller is looked up before the view is made, because the view takes it by reference.
// Without a controller the page is still a full layout, showing an error state in place of the
// view.
QWidget *buildTypesComptePage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<TypeCompteJournalierController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    auto *view = new TypeCompteJournalierView(*controller);
    // The callback keeps a guarded pointer: QPointer turns null when the controller is destroyed,
    // so a late call does nothing instead of reaching freed memory.
    QPointer<TypeCompteJournalierController> held(controller);
    return new MainLayout(new RouteScope(view, QStringLiteral("/types-compte-journalier"), [held]() {
        if (held)
            held->refreshOnScreenEnter();
    }));
}

// Built like the account types page. Nothing is loaded here: the first load comes from
// refreshOnScreenEnter, which calls start() once permissions are known.
QWidget *buildComptesPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<CompteJournalierController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    auto *view = new CompteJournalierView(*controller);
    QPointer<CompteJournalierController> held(controller);
    return new MainLayout(new RouteScope(view, QStringLiteral("/comptes-journalier"), [held]() {
        if (held)
            held->refreshOnScreenEnter();
    }));
}

// The journal page differs in its loading: the builder starts the controller itself, and the
// scope's callback calls refreshList.
QWidget *buildJournalPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<HistoriqueJournauxComptableController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    auto *view = new HistoriqueJournauxComptableView(*controller);
    // Called after the view is built, so that the view already exists when the first load reports
    // its state.
    controller->start();
    QPointer<HistoriqueJournauxComptableController> held(controller);
    return new MainLayout(new RouteScope(view, QStringLiteral("/historiques-journaux-comptables"), [held]() {
        if (held)
            held->refreshList();
    }));
}

// Fills what the three entries have in common, the section and the push action, and leaves title,
// route and permission key to the caller. The title stays a translation key, so it must be plain
// Latin-1 text and is not translated here.
MenuEntryDecl comptesMenuEntry(const char *titleKey, const QString &route, const QString &key)
{
    MenuEntryDecl entry;
    entry.section = QStringLiteral("daily_accounts");
    entry.titleKey = QString::fromLatin1(titleKey);
    entry.route = route;
    entry.action = MenuAction::Push;
    entry.keys = {{key}};
    return entry;
}

} // namespace

// Routes and permission keys are named once and used for both the route and its menu entry, so
// that the two cannot drift apart. A new screen needs its route, its menu entry and, if it stores
// rows, its table and step.
FeatureModule comptesJournaliersFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("comptes_journaliers");
    const QString typesKey = QStringLiteral("afficher_type_compte_journalier");
    const QString comptesKey = QStringLiteral("afficher_compte_journalier");
    const QString typesRoute = QStringLiteral("/types-compte-journalier");
    const QString comptesRoute = QStringLiteral("/comptes-journalier");
    const QString journalRoute = QStringLiteral("/historiques-journaux-comptables");
    feature.routes.push_back({typesRoute, &buildTypesComptePage,
                              []() { return std::make_unique<TypeCompteJournalierBinding>(); }, {},
                              RouteAccess::permission(typesKey)});
    feature.routes.push_back({comptesRoute, &buildComptesPage,
                              []() { return std::make_unique<CompteJournalierBinding>(); }, {},
                              RouteAccess::permission(comptesKey)});
    // The journal has no permission of its own: it uses the accounts key, so a user holding only
    // afficher_type_compte_journalier reaches neither this route nor the accounts one.
    feature.routes.push_back({journalRoute, &buildJournalPage,
                              []() { return std::make_unique<HistoriqueJournauxComptableBinding>(); }, {},
                              RouteAccess::permission(comptesKey)});
    feature.menuEntries << comptesMenuEntry("nav_daily_account_types", typesRoute, typesKey)
                        << comptesMenuEntry("nav_daily_accounts_list", comptesRoute, comptesKey)
                        << comptesMenuEntry("nav_historique_journaux_comptables", journalRoute, comptesKey);
    // Literal names: the declarations may be read while statics are still
    // being made.
    const QString types = QStringLiteral("types_compte_journalier");
    const QString comptes = QStringLiteral("comptes_journaliers");
    const QString journal = QStringLiteral("historiques_journaux_comptables");
    feature.syncedTables = {types, comptes, journal};
    // The steps follow the same order as the tables above: types, accounts, journal.
    feature.syncSteps = {QStringLiteral("syncTypeComptesJournalier"), QStringLiteral("syncComptesJournaliers"),
                         QStringLiteral("syncHistoriquesJournauxComptables")};
    // Only types and accounts have a pending group; the journal is synchronised and listed for
    // discarding without one.
    feature.pendingGroups = {{types, 180}, {comptes, 220}};
    feature.discardTables = {types, comptes, journal};
    return feature;
}

} // namespace app
