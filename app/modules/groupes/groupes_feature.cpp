#include "app/modules/groupes/groupes_feature.h"

#include "app/core/service_registry.h"
#include "app/modules/groupes/bindings/groupe_api_binding.h"
#include "app/modules/groupes/controllers/groupe_api_controller.h"
#include "app/modules/groupes/views/groupes_api_view.h"
#include "app/services/groupes/groupe_api_service.h"
#include "app/shell/layouts/main_layout.h"
#include "app/widgets/route_scope.h"
#include "app/widgets/state_view.h"

#include <QPushButton>

#include <memory>

namespace app {

namespace {

// The page over the controller the binding registered, with the school the
// route may carry; the frame shows the screen's add button.
QWidget *buildGroupesPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<GroupeApiController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    const Router *router = Router::current();
    auto *view = new GroupesApiView(*controller, GroupesApiView::schoolFrom(router ? router->arguments() : QVariant()));
    QPushButton *add = view->addButton();
    // Another entry of the same route lower in the stack is not shown: the
    // scope refreshes only when visible.
    return new MainLayout(new RouteScope(view, QStringLiteral("/groupes"),
                                         [view]() { view->controller().refreshOnScreenEnter(); }),
                          add);
}

} // namespace

FeatureModule groupesFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("groupes");
    feature.startupRows.push_back(onInitServiceRow<GroupeApiService>("GroupeApiService", StartupPlace::GroupeApiService));
    const QString viewKey = QStringLiteral("afficher_groupe");
    feature.routes.push_back({QStringLiteral("/groupes"), &buildGroupesPage,
                              []() { return std::make_unique<GroupeApiBinding>(); }, {},
                              RouteAccess::permission(viewKey)});
    MenuEntryDecl entry;
    entry.section = QStringLiteral("settings");
    entry.titleKey = QStringLiteral("nav_groups");
    entry.route = QStringLiteral("/groupes");
    entry.action = MenuAction::Routine;
    entry.keys = {{viewKey}};
    feature.menuEntries << entry;
    // A literal name: the declarations may be read while statics are still
    // being made.
    const QString groupes = QStringLiteral("groupes");
    feature.syncedTables = {groupes};
    feature.syncSteps = {QStringLiteral("syncGroupes")};
    feature.pendingGroups = {{groupes, 80}};
    feature.discardTables = {groupes};
    return feature;
}

} // namespace app
