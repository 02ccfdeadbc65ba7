#include "app/modules/schools/schools_feature.h"

#include "app/core/service_registry.h"
#include "app/modules/schools/bindings/schools_binding.h"
#include "app/modules/schools/controllers/schools_controller.h"
#include "app/modules/schools/views/schools_view.h"
#include "app/services/schools/school_api_service.h"
#include "app/shell/layouts/main_layout.h"
#include "app/widgets/state_view.h"

namespace app {

namespace {

// The page over the controller the binding registered.
QWidget *buildSchoolsPage()
{
    SchoolsController *controller = SchoolsController::registered();
    if (!controller)
        return new StateView(StateView::Kind::Error);
    return new MainLayout(new SchoolsView(*controller));
}

} // namespace

FeatureModule schoolsFeature()
{
    FeatureModule f;
    f.name = QStringLiteral("schools");

    const QString route = QStringLiteral("/schools");
    const QString viewKey = QStringLiteral("afficher_ecole");
    f.routes.push_back({route, &buildSchoolsPage,
                        []() { return std::make_unique<SchoolsBinding>(); }, {},
                        RouteAccess::permission(viewKey)});
    MenuEntryDecl entry;
    entry.section = QStringLiteral("schools");
    entry.titleKey = QStringLiteral("nav_schools_list");
    entry.route = route;
    entry.action = MenuAction::Routine;
    entry.keys = {{viewKey}};
    f.menuEntries << entry;

    // One service for the screens, the pickers and the step, made at start.
    f.startupRows.push_back(onInitServiceRow<SchoolApiService>("SchoolApiService", StartupPlace::SchoolApiService));

    // Written out: the declarations are read before other files' statics
    // may be ready.
    const QString table = QStringLiteral("schools");
    f.syncSteps << QStringLiteral("syncSchools");
    // Between the external accounts and the courses, as in the run.
    f.pendingGroups = {{table, 255}};
    f.discardTables << table;
    // The linked users and their marks follow their establishment
    // (references in the schema) and are never discarded on their own.
    f.syncedTables << table << QStringLiteral("utilisateur_instance") << QStringLiteral("utilisateur_instance_sets");
    return f;
}

} // namespace app
