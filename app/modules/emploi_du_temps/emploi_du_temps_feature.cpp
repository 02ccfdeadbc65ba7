/*
 * Describes the timetable module to the shell as data: one route with its access rule, one menu
 * entry, a start-up row and the synchronisation settings. No page or controller is made while the
 * description is put together. The page builder and the binding factory are handed over as
 * callables, and the builder looks the controller up in the registry only when it is called.
 */
#include "app/modules/emploi_du_temps/emploi_du_temps_feature.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/emploi_du_temps/bindings/emploi_du_temps_binding.h"
#include "app/modules/emploi_du_temps/controllers/emploi_du_temps_controller.h"
#include "app/modules/emploi_du_temps/views/emploi_du_temps_view.h"
#include "app/services/cours/cour_api_service.h"
#include "app/shell/layouts/main_layout.h"
#include "app/widgets/state_view.h"

#include <memory>

namespace app {

namespace {

QWidget *buildEmploiDuTempsPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<EmploiDuTempsController>();
    // Without a registered controller the page still opens, inside the usual layout, with an error
    // state in place of the timetable.
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    const Router *router = Router::current();
    // Comes before the view, whose constructor already reads the controller's rights and
    // selection. Without a current router the controller gets an invalid QVariant, the same as its
    // default argument.
    controller->start(router ? router->arguments() : QVariant());
    auto *view = new EmploiDuTempsView(*controller, EmploiDuTempsView::Options{});
    return new MainLayout(view, view->takeAddButton());
}

} // namespace

FeatureModule emploiDuTempsFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("emploi_du_temps");
    feature.startupRows.push_back(onInitServiceRow<CourApiService>("CourApiService", StartupPlace::CourApiService));
    const QString viewKey = QStringLiteral("afficher_emploi_du_temps");
    // The route and the menu entry share this key, but only the route gets the exception below;
    // the entry carries the key alone.
    RouteAccess access = RouteAccess::permission(viewKey);
    // A teacher sees their own timetable without the right.
    access.orWhen = [](const QVariant &arguments) { return EmploiDuTempsController::isOwnTeacherTimetable(arguments); };
    feature.routes.push_back({QStringLiteral("/emploi-du-temps"), &buildEmploiDuTempsPage,
                              []() { return std::make_unique<EmploiDuTempsBinding>(); }, {}, access});
    MenuEntryDecl entry;
    entry.section = QStringLiteral("settings");
    entry.titleKey = QStringLiteral("nav_emploi_du_temps");
    entry.route = QStringLiteral("/emploi-du-temps");
    entry.action = MenuAction::Routine;
    entry.keys = {{viewKey}};
    feature.menuEntries << entry;
    // Literal names: the declarations may be read while statics are still
    // being made.
    const QString cours = QStringLiteral("cours");
    feature.syncedTables = {cours};
    feature.syncSteps = {QStringLiteral("syncCours")};
    feature.pendingGroups = {{cours, 260}};
    feature.discardTables = {cours};
    return feature;
}

} // namespace app
