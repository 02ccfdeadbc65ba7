/*
 * Declares the external accounts screen to the shell: its route, its menu entry and the names used
 * for its table's sync. The route carries a binding factory and a page builder; the builder looks
 * up the controller that the binding registers, so the binding has to run first. The same view key
 * guards both the route and the menu entry.
 */
#include "app/modules/api_externes/api_externes_feature.h"

#include "app/core/service_registry.h"
#include "app/modules/api_externes/bindings/api_externe_binding.h"
#include "app/modules/api_externes/controllers/api_externe_controller.h"
#include "app/modules/api_externes/views/api_externe_route_scope.h"
#include "app/modules/api_externes/views/api_externe_view.h"
#include "app/shell/layouts/main_layout.h"
#include "app/widgets/state_view.h"

#include <QPointer>

#include <memory>

namespace app {

namespace {

// Without a registered controller the page is an error state inside the usual layout, not a null
// widget.
QWidget *buildApiExternesPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<ApiExterneController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    auto *view = new ApiExterneView(*controller);
    // The scope keeps the callback, which may run after the controller is gone; the QPointer then
    // reads null and the refresh is skipped.
    QPointer<ApiExterneController> held(controller);
    return new MainLayout(new ApiExterneRouteScope(view, [held]() {
        if (held)
            held->refreshOnScreenEnter();
    }));
}

} // namespace

FeatureModule apiExternesFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("api_externes");
    const QString viewKey = QStringLiteral("afficher_api_externe");
    const QString route = QStringLiteral("/api-externes");
    feature.routes.push_back({route, &buildApiExternesPage, []() { return std::make_unique<ApiExterneBinding>(); }, {},
                              RouteAccess::permission(viewKey)});
    MenuEntryDecl entry;
    entry.section = QStringLiteral("settings");
    entry.titleKey = QStringLiteral("nav_api_externe");
    entry.route = route;
    entry.action = MenuAction::Routine;
    entry.keys = {{viewKey}};
    entry.after = QStringLiteral("/app-versions");
    feature.menuEntries << entry;
    // Literal names: the declarations may be read while statics are still
    // being made.
    const QString table = QStringLiteral("api_externes");
    feature.syncedTables = {table};
    feature.syncSteps = {QStringLiteral("syncApiExternes")};
    feature.pendingGroups = {{table, 250}};
    feature.discardTables = {table};
    return feature;
}

} // namespace app
