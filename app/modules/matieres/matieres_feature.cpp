/*
 * Declares the subjects feature as plain data: a start-up row, a guarded route, a menu entry, and
 * the table names and step that synchronisation uses. The page itself is built by a function the
 * route points to, which takes its controller from the service registry.
 */
#include "app/modules/matieres/matieres_feature.h"

#include "app/core/service_registry.h"
#include "app/modules/matieres/bindings/matiere_api_binding.h"
#include "app/modules/matieres/controllers/matiere_api_controller.h"
#include "app/modules/matieres/views/matiere_api_view.h"
#include "app/services/matieres/matiere_api_service.h"
#include "app/shell/layouts/main_layout.h"
#include "app/widgets/state_view.h"

#include <memory>

namespace app {

namespace {

// The page over the controller its binding registered.
QWidget *buildMatieresPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<MatiereApiController>();
    // The view holds its controller by reference and cannot be built on null, so an error state
    // takes its place in the same layout.
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    return new MainLayout(new MatiereApiView(*controller));
}

} // namespace

FeatureModule matieresFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("matieres");
    feature.startupRows.push_back(onInitServiceRow<MatiereApiService>("MatiereApiService", StartupPlace::MatiereApiService));
    // One key for both the route's permission and the menu entry, so the two ask for the same
    // right.
    const QString viewKey = QStringLiteral("afficher_matiere");
    feature.routes.push_back({QStringLiteral("/matieres"), &buildMatieresPage,
                              []() { return std::make_unique<MatiereApiBinding>(); }, {},
                              RouteAccess::permission(viewKey)});
    MenuEntryDecl entry;
    entry.section = QStringLiteral("settings");
    entry.titleKey = QStringLiteral("nav_subjects");
    // Has to match the route's path above.
    entry.route = QStringLiteral("/matieres");
    entry.action = MenuAction::Routine;
    entry.keys = {{viewKey}};
    feature.menuEntries << entry;
    // A literal name: the declarations may be read while statics are still
    // being made (the service's own constants among them).
    const QString matieres = QStringLiteral("matieres");
    feature.syncedTables = {matieres};
    feature.syncSteps = {QStringLiteral("syncMatieres")};
    feature.pendingGroups = {{matieres, 90}};
    feature.discardTables = {matieres};
    return feature;
}

} // namespace app
