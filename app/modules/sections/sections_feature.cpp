/*
 * Declares the sections feature as data for the shell: its route and page builder, its settings
 * menu entry, and the table and step names of its synchronisation. The page and the binding are
 * made later, when the route's callbacks run. The page builder then takes the controller from the
 * service registry and wraps the view in the main layout.
 */
#include "app/modules/sections/sections_feature.h"

#include "app/core/service_registry.h"
#include "app/modules/sections/bindings/sections_binding.h"
#include "app/modules/sections/controllers/section_list_controller.h"
#include "app/modules/sections/views/sections_view.h"
#include "app/shell/layouts/main_layout.h"
#include "app/widgets/state_view.h"

namespace app {

namespace {

QWidget *buildSectionsPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<SectionListController>();
    // The view holds the controller by reference, so a missing one has to be caught here; the user
    // then gets an error page.
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    return new MainLayout(new SectionsView(*controller));
}

} // namespace

FeatureModule sectionsFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("sections");
    // One key serves both the route and the menu entry, so the two ask for the same right.
    const QString viewKey = QStringLiteral("afficher_section");
    feature.routes.push_back({QStringLiteral("/sections"), &buildSectionsPage,
                              []() { return std::make_unique<SectionsBinding>(); }, {},
                              RouteAccess::permission(viewKey)});
    MenuEntryDecl entry;
    entry.section = QStringLiteral("settings");
    entry.titleKey = QStringLiteral("nav_sections");
    entry.route = QStringLiteral("/sections");
    entry.action = MenuAction::Routine;
    entry.keys = {{viewKey}};
    feature.menuEntries << entry;
    // A literal name: the declarations may be read while statics are still
    // being made.
    const QString sections = QStringLiteral("sections");
    feature.syncedTables = {sections};
    feature.syncSteps = {QStringLiteral("syncSections")};
    feature.pendingGroups = {{sections, 150}};
    feature.discardTables = {sections};
    return feature;
}

} // namespace app
