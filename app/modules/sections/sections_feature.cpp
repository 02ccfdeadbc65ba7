#include "app/modules/sections/sections_feature.h"

#include "app/core/service_registry.h"
#include "app/modules/sections/bindings/sections_binding.h"
#include "app/modules/sections/controllers/section_list_controller.h"
#include "app/modules/sections/views/sections_view.h"
#include "app/services/sections/section_api_service.h"
#include "app/shell/layouts/main_layout.h"
#include "app/widgets/state_view.h"

namespace app {

namespace {

QWidget *buildSectionsPage()
{
    auto *controller = ServiceRegistry::instance().findOrNull<SectionListController>();
    if (!controller)
        return new MainLayout(new StateView(StateView::Kind::Error));
    return new MainLayout(new SectionsView(*controller));
}

} // namespace

FeatureModule sectionsFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("sections");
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
    feature.syncedTables = {SectionApiService::kTable};
    feature.syncSteps = {QStringLiteral("syncSections")};
    feature.pendingGroups = {{SectionApiService::kTable, 150}};
    feature.discardTables = {SectionApiService::kTable};
    return feature;
}

} // namespace app
