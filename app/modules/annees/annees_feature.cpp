/*
 * Declares the academic years module to the shell: a route behind one permission, the year
 * service's start-up row, and the table names and steps that synchronisation, pending changes and
 * discard work from. The route's binding has to run before its page builder, because the builder
 * only looks the controller up and never makes one.
 */
#include "app/modules/annees/annees_feature.h"

#include "app/core/navigation/route_args.h"
#include "app/core/service_registry.h"
#include "app/modules/annees/bindings/annee_api_binding.h"
#include "app/modules/annees/controllers/annee_api_controller.h"
#include "app/modules/annees/views/annees_api_view.h"
#include "app/services/annees/annee_api_service.h"
#include "app/widgets/state_view.h"

namespace app {

namespace {

// The page over the controller the binding registered; opened by the
// establishments screen, it carries that establishment as "school".
QWidget *buildAnneesPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<AnneeApiController>();
    // With no controller registered there is nothing to show, so the router still gets a widget,
    // an error page.
    if (!controller)
        return new StateView(StateView::Kind::Error);
    const std::optional<QVariantMap> school = RouteArgs::current().map(QStringLiteral("school"));
    return new AnneesApiView(*controller, school);
}

} // namespace

FeatureModule anneesFeature()
{
    // The page builder is handed over as a function, so nothing of the screen is built here.
    FeatureModule f;
    f.name = QStringLiteral("annees");
    f.routes.push_back({QStringLiteral("/annees"), &buildAnneesPage, []() { return std::make_unique<AnneeApiBinding>(); },
                        {}, RouteAccess::permission(QString::fromLatin1(AnneeApiController::kPermissionKey))});
    f.startupRows.push_back(onInitServiceRow<AnneeApiService>("AnneeApiService", StartupPlace::AnneeApiService));
    f.syncedTables << QStringLiteral("annees");
    f.syncSteps << QStringLiteral("syncAnnees");
    f.pendingGroups.append({QStringLiteral("annees"), 100});
    f.discardTables << QStringLiteral("annees");
    return f;
}

} // namespace app
