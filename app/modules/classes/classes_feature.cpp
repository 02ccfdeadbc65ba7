/*
 * Describes the classes feature to the shell as one FeatureModule value: its start-up row, two
 * guarded routes, a menu entry and the synchronisation tables and steps. Each route pairs a page
 * builder with a binding. The builder looks up the controller which that binding registers, so the
 * binding has to run first; when the lookup finds nothing, the page is an error state inside the
 * same layout.
 */
#include "app/modules/classes/classes_feature.h"

#include "app/core/service_registry.h"
#include "app/modules/classes/bindings/classe_detail_binding.h"
#include "app/modules/classes/bindings/classes_binding.h"
#include "app/modules/classes/controllers/classe_detail_controller.h"
#include "app/modules/classes/controllers/classe_list_controller.h"
#include "app/modules/classes/views/classe_detail_view.h"
#include "app/modules/classes/views/classes_view.h"
#include "app/services/classes/classe_api_service.h"
#include "app/shell/layouts/main_layout.h"
#include "app/widgets/state_view.h"

#include <memory>

namespace app {

namespace {

// The pages over the controllers their bindings registered.
QWidget *buildClassesPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<ClasseListController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    return new MainLayout(new ClassesView(*controller));
}

QWidget *buildClasseDetailPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<ClasseDetailController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    return new MainLayout(new ClasseDetailView(*controller));
}

} // namespace

FeatureModule classesFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("classes");
    // After the language service, before the synchronisation service, which
    // runs its steps on this service's entry points.
    feature.startupRows.push_back(onInitServiceRow<ClasseApiService>("ClasseApiService", StartupPlace::ClasseApiService));
    // Both routes and the menu entry take this one key, so a change of the right reaches all three
    // together.
    const QString viewKey = QStringLiteral("afficher_classe");
    feature.routes.push_back({QStringLiteral("/classes"), &buildClassesPage,
                              []() { return std::make_unique<ClassesBinding>(); }, {},
                              RouteAccess::permission(viewKey)});
    feature.routes.push_back({QStringLiteral("/classe-detail"), &buildClasseDetailPage,
                              []() { return std::make_unique<ClasseDetailBinding>(); }, {},
                              RouteAccess::permission(viewKey)});
    // Only the list page gets a menu entry, as the detail page depends on a class passed as the
    // route's argument.
    MenuEntryDecl entry;
    entry.section = QStringLiteral("settings");
    entry.titleKey = QStringLiteral("nav_classes");
    entry.route = QStringLiteral("/classes");
    entry.action = MenuAction::Routine;
    entry.keys = {{viewKey}};
    feature.menuEntries << entry;
    // Literal names: the declarations may be read while statics are still
    // being made (the service's own constants among them).
    const QString classes = QStringLiteral("classes");
    // The two table names are shared by the synced tables, the pending groups and the discard
    // tables, which keeps the three declarations in step.
    const QString subjects = QStringLiteral("matiere_classe");
    feature.syncedTables = {classes, subjects};
    feature.syncSteps = {QStringLiteral("syncClasses"), QStringLiteral("syncMatiereClasses")};
    feature.pendingGroups = {{classes, 70}, {subjects, 140}};
    feature.discardTables = {classes, subjects};
    return feature;
}

} // namespace app
