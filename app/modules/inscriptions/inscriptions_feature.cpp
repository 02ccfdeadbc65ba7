/*
 * Declares the list and details routes with the list's menu entry, and builds each page when its
 * route opens. Both builders look up InscriptionApiController in ServiceRegistry and show an error
 * view inside the main layout when it is not registered. The list page also installs a refresh
 * function as a screen hook and hands it to its route scope, so both triggers reload through the
 * same controller.
 */
#include "app/modules/inscriptions/inscriptions_feature.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/inscriptions/bindings/inscription_api_binding.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/views/inscription_detail_formats.h"
#include "app/modules/inscriptions/views/inscription_details_page.h"
#include "app/modules/inscriptions/views/inscriptions_api_view.h"
#include "app/shell/layouts/main_layout.h"
#include "app/shell/layouts/screen_refresh_hooks.h"
#include "app/widgets/route_scope.h"
#include "app/widgets/state_view.h"

namespace app {

namespace {

// The menu's reload of the list on display, and the refresh when a page
// above the list closes: the entry refresh of the route's controller.
bool refreshInscriptionsOnDisplay()
{
    auto *controller = ServiceRegistry::instance().findOrNull<InscriptionApiController>();
    // Without a registered controller there is no list to reload; false tells the caller that
    // nothing was started.
    if (!controller)
        return false;
    // The controller is the context object, so the continuation is dropped if it is destroyed
    // first. The true below means the refresh was started, not that it has finished.
    QCoro::connect(controller->refreshOnScreenEnter(), controller, []() {});
    return true;
}

QWidget *buildInscriptionsPage()
{
    // Set before the lookup, so the hook is in place even when the error view is shown. The
    // function finds the controller anew at each call and keeps no pointer to it.
    ScreenRefreshHooks::set(InscriptionApiController::kRoute, &refreshInscriptionsOnDisplay);
    auto *controller = ServiceRegistry::instance().findOrNull<InscriptionApiController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    auto *view = new InscriptionsApiView(*controller);
    auto *scope = new RouteScope(view, InscriptionApiController::kRoute, []() { refreshInscriptionsOnDisplay(); });
    scope->setObjectName(QStringLiteral("inscriptions_route_scope"));
    return new MainLayout(scope, view->floatingButtons());
}

QWidget *buildInscriptionDetailsPage()
{
    const Router *router = Router::current();
    // With no current router an invalid QVariant is passed on, so the helper decides what uuid
    // stands for "no argument".
    const QString uuid = InscriptionDetailFormats::uuidFromArgument(router ? router->arguments() : QVariant());
    auto *controller = ServiceRegistry::instance().findOrNull<InscriptionApiController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    return new MainLayout(new InscriptionDetailsPage(*controller, uuid));
}

} // namespace

FeatureModule inscriptionsFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("inscriptions");
    // Literal names: the declarations may be read while statics are still
    // being made.
    const QString viewKey = QStringLiteral("afficher_inscription");
    // Shared by the route and the menu entry below, so the entry cannot point to another path than
    // the one declared.
    const QString route = QStringLiteral("/inscriptions");
    feature.routes.push_back({route, &buildInscriptionsPage, []() { return std::make_unique<InscriptionApiBinding>(); },
                              {}, RouteAccess::permission(viewKey)});
    feature.routes.push_back({QStringLiteral("/inscription-detail"), &buildInscriptionDetailsPage,
                              []() { return std::make_unique<InscriptionApiBinding>(); }, {},
                              RouteAccess::permission(viewKey)});
    MenuEntryDecl entry;
    entry.section = QStringLiteral("inscriptions");
    entry.titleKey = QStringLiteral("nav_inscription");
    entry.route = route;
    entry.action = MenuAction::Routine;
    // The same key as the routes' permission: change them together, or the entry and the page will
    // follow different rights.
    entry.keys = {{viewKey}};
    feature.menuEntries << entry;
    return feature;
}

} // namespace app
