/*
 * Hands the shell one route and one menu entry sharing the same path. The page is the designer
 * view set inside the main layout, and the route's factory makes a new binding at each call.
 */
#include "app/modules/entete_recu/entete_recu_feature.h"

#include "app/modules/entete_recu/bindings/entete_recu_binding.h"
#include "app/modules/entete_recu/views/entete_recu_view.h"
#include "app/shell/layouts/main_layout.h"

namespace app {

namespace {

QWidget *buildEnteteRecuPage()
{
    auto *layout = new MainLayout(new EnteteRecuView());
    layout->setObjectName(QStringLiteral("entete_recu_layout"));
    return layout;
}

} // namespace

FeatureModule enteteRecuFeature()
{
    FeatureModule feature;
    feature.name = QStringLiteral("entete_recu");
    // One list feeds both the route's access rule and the menu entry, so a key added here reaches
    // the two together.
    const QStringList keys{QStringLiteral("afficher_entete_recu"), QStringLiteral("afficher_configuration")};
    feature.routes.push_back({QStringLiteral("/entete-recu"), &buildEnteteRecuPage,
                              []() { return std::make_unique<EnteteRecuBinding>(); }, {},
                              RouteAccess::anyPermission(keys)});
    MenuEntryDecl entry;
    entry.section = QStringLiteral("settings");
    entry.titleKey = QStringLiteral("nav_entete_recu");
    entry.route = QStringLiteral("/entete-recu");
    entry.action = MenuAction::Routine;
    entry.keys = {keys};
    entry.after = QStringLiteral("/signatures-cachets");
    feature.menuEntries << entry;
    return feature;
}

} // namespace app
