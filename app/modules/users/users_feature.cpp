/*
 * Builds the users feature's declaration as one value that holds its routes, menu entries,
 * start-up row and the tables that syncing and discarding work on. No view or binding is created
 * while it runs: each route carries two factories, one for the page and one for its binding, to be
 * called later. The three lists go through one helper and differ by their UsersMode and view key,
 * while the connected users route is written out because it has its own view and binding.
 */
#include "app/modules/users/users_feature.h"

#include "app/core/service_registry.h"
#include "app/modules/users/bindings/connected_users_binding.h"
#include "app/modules/users/bindings/users_binding.h"
#include "app/modules/users/controllers/users_api_controller.h"
#include "app/modules/users/views/connected_users_view.h"
#include "app/modules/users/views/users_view.h"
#include "app/services/users/user_api_service.h"
#include "app/shell/layouts/main_layout.h"

#include <memory>

namespace app {

namespace {

// Both factories capture the mode by value: they outlive this call, and a reference to the
// parameter would dangle.
RouteDefinition usersListRoute(UsersMode mode, const QString &viewKey)
{
    return {UsersApiController::routeOf(mode),
            [mode]() -> QWidget * { return new MainLayout(new UsersView(mode)); },
            [mode]() { return std::make_unique<UsersBinding>(mode); },
            {},
            RouteAccess::permission(viewKey)};
}

MenuEntryDecl usersMenuEntry(const char *section, const char *titleKey, const QString &route, MenuAction action,
                             const QString &key)
{
    MenuEntryDecl e;
    e.section = QString::fromLatin1(section);
    e.titleKey = QString::fromLatin1(titleKey);
    e.route = route;
    e.action = action;
    e.keys = {{key}};
    return e;
}

} // namespace

FeatureModule usersFeature()
{
    FeatureModule f;
    f.name = QStringLiteral("users");
    // The users list, the parents list and the connected users share this key, so changing it
    // moves all three at once, routes and menu entries alike. The teachers have a key of their
    // own.
    const QString usersKey = QStringLiteral("afficher_utilisateur");
    const QString teachersKey = QStringLiteral("afficher_enseignant");
    f.routes.push_back(usersListRoute(UsersMode::Users, usersKey));
    f.routes.push_back(usersListRoute(UsersMode::Enseignants, teachersKey));
    f.routes.push_back(usersListRoute(UsersMode::Parents, usersKey));
    f.routes.push_back({QStringLiteral("/utilisateurs/connectes"),
                        []() -> QWidget * { return new MainLayout(new ConnectedUsersView()); },
                        []() { return std::make_unique<ConnectedUsersBinding>(); }, {},
                        RouteAccess::permission(usersKey)});
    // The paths are literals here while the list routes above take theirs from routeOf, so a path
    // changed there has to be changed here too.
    f.menuEntries << usersMenuEntry("users", "nav_users_list", QStringLiteral("/utilisateurs"), MenuAction::Routine,
                                    usersKey)
                  << usersMenuEntry("users", "nav_users_connected", QStringLiteral("/utilisateurs/connectes"),
                                    MenuAction::Push, usersKey)
                  << usersMenuEntry("community", "nav_enseignants_list", QStringLiteral("/enseignants"),
                                    MenuAction::Routine, teachersKey)
                  << usersMenuEntry("community", "nav_parents_list", QStringLiteral("/parents"), MenuAction::Routine,
                                    usersKey);

    f.startupRows.push_back(onInitServiceRow<UserApiService>("UserApiService", StartupPlace::UserApiService));
    // Written out: the declarations are read before other files' statics
    // may be ready.
    const QString table = QStringLiteral("users");
    f.syncSteps << QStringLiteral("syncUsers");
    f.pendingGroups = {{table, 40}};
    f.discardTables << table;
    // The assignments follow their user (references in the schema) and are
    // never discarded on their own.
    f.syncedTables << table << QStringLiteral("utilisateur_classe") << QStringLiteral("utilisateur_groupe");
    return f;
}

} // namespace app
