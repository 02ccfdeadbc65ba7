#include "app/modules/eleves/eleves_feature.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/eleves/bindings/eleve_api_binding.h"
#include "app/modules/eleves/controllers/eleve_api_controller.h"
#include "app/modules/eleves/controllers/eleve_detail_controller.h"
#include "app/modules/eleves/views/eleve_api_controller_port.h"
#include "app/modules/eleves/views/eleve_api_view.h"
#include "app/modules/eleves/views/eleve_detail_page.h"
#include "app/modules/eleves/views/eleves_route_scope.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/shell/layouts/main_layout.h"
#include "app/widgets/state_view.h"
#include "app/widgets/window_overlay.h"

#include <memory>

namespace app {

namespace {

// The list over the controller the binding registered, started with the
// window's width and the route's arguments (`incomplete`).
QWidget *buildElevesPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<EleveApiController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    const Router *router = Router::current();
    const QWidget *host = WindowOverlay::defaultHost();
    controller->onInit(host ? host->width() : 0, router ? router->arguments() : QVariant());
    auto *port = new EleveApiControllerPort(*controller);
    auto *view = new EleveApiView(*port);
    port->setParent(view);
    return new MainLayout(new ElevesRouteScope(view));
}

// One student's page over a controller of its own, registered for this
// visit (under the entry's scope as its tag, so two stacked pages keep
// theirs).
QWidget *buildEleveDetailPage()
{
    const Router *router = Router::current();
    const QVariant arguments = router ? router->arguments() : QVariant();
    auto &registry = ServiceRegistry::instance();
    auto *controller = registry.put<EleveDetailController>(
        std::make_unique<EleveDetailController>(EleveDetailController::eleveOf(arguments)),
        RegistryOptions{false, registry.currentScope()});
    controller->start();
    return new MainLayout(new EleveDetailPage(*controller));
}

} // namespace

FeatureModule elevesFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("eleves");
    feature.startupRows.push_back(onInitServiceRow<EleveApiService>("EleveApiService", StartupPlace::EleveApiService));
    // Literal names: the declarations may be read while statics are still
    // being made.
    const QString viewKey = QStringLiteral("afficher_eleve");
    const QString route = QStringLiteral("/eleves");
    feature.routes.push_back({route, &buildElevesPage, []() { return std::make_unique<EleveApiBinding>(); }, {},
                              RouteAccess::permission(viewKey)});
    RouteAccess detailAccess = RouteAccess::permission(viewKey);
    // A parent opens their own child's page, read-only.
    detailAccess.orWhen = [](const QVariant &arguments) { return EleveDetailController::isOwnChild(arguments); };
    feature.routes.push_back({QStringLiteral("/eleve-detail"), &buildEleveDetailPage,
                              []() { return std::make_unique<EleveApiBinding>(); }, {}, detailAccess});
    MenuEntryDecl entry;
    entry.section = QStringLiteral("inscriptions");
    entry.titleKey = QStringLiteral("nav_students_list");
    entry.route = route;
    entry.action = MenuAction::Routine;
    entry.keys = {{viewKey}};
    entry.after = QStringLiteral("/inscriptions");
    feature.menuEntries << entry;
    const QString eleves = QStringLiteral("eleves");
    feature.syncedTables = {eleves};
    feature.syncSteps = {QStringLiteral("syncEleves")};
    feature.discardTables = {eleves};
    return feature;
}

} // namespace app
