/*
 * Declares the mention feature to the program: a route, a menu entry, and the names of its table
 * and sync step. The declaration creates no widget or service; the page is built when the route
 * calls its builder, which then looks up the registered service.
 */
#include "tests/shell/kit/worked_example/mention_feature.h"

#include "tests/shell/kit/worked_example/mention_entry_service.h"
#include "tests/shell/kit/worked_example/mention_entry_sync_steps.h"
#include "tests/shell/kit/worked_example/mention_list_controller.h"
#include "tests/shell/kit/worked_example/mention_list_screen.h"

#include "app/core/service_registry.h"
#include "app/widgets/state_view.h"

namespace example {

namespace {

// The page of the route: the screen over a controller it owns, on the
// service the feature registered.
QWidget *buildMentionPage()
{
    auto *service = app::ServiceRegistry::instance().findOrNull<MentionEntryService>();
    // With no service registered, the route still gets a widget, showing an error state.
    if (!service)
        return new app::StateView(app::StateView::Kind::Error);
    auto *controller = new MentionListController(*service);
    auto *screen = new MentionListScreen(*controller);
    // The screen needs the controller in its constructor, so the parent can only be set
    // afterwards. From then on the controller is deleted with the screen, after the screen's own
    // destructor body has run.
    controller->setParent(screen);
    controller->start();
    return screen;
}

} // namespace

app::FeatureModule mentionFeature()
{
    app::FeatureModule feature;
    feature.name = QStringLiteral("mentions");
    // One key guards both the route and the menu entry, so the two ask for the same permission.
    const QString viewKey = QStringLiteral("afficher_mention");
    feature.routes.push_back({QStringLiteral("/mentions"), &buildMentionPage, {}, {},
                              app::RouteAccess::permission(viewKey)});
    app::MenuEntryDecl entry;
    entry.section = QStringLiteral("settings");
    entry.titleKey = QStringLiteral("nav_mentions");
    // Must equal the path of the route pushed above, as this is where the entry leads.
    entry.route = QStringLiteral("/mentions");
    entry.icon = QStringLiteral("star");
    entry.identity = QStringLiteral("mentions");
    entry.keys = {{viewKey}};
    feature.menuEntries << entry;
    feature.syncedTables << MentionEntryService::kTable;
    feature.syncSteps << MentionEntrySyncSteps::kStep;
    feature.discardTables << MentionEntryService::kTable;
    return feature;
}

} // namespace example
