#pragma once

#include "app/shell/layouts/menu_entry_decl.h"
#include "app/shell/layouts/menu_rules.h"
#include "app/shell/layouts/menu_section.h"

#include <QList>
#include <QString>

#include <functional>

namespace app {

// One element of the navigation menu as shown for a given user.
struct MenuItem {
    enum class Kind { Entry, Group, Gap };
    using Action = MenuAction;
    Kind kind = Kind::Entry;
    QString titleKey;
    QString icon; // name in the standard icon set
    QString route; // a group's route keys its activity rule
    Action action = Action::Push;
    QString identity; // objectName stem, completed with "mobile" or "desktop"
    QList<MenuItem> children;
};

// The menu: the home entry, then the declared entries section by section,
// each kept only when the user holds its keys and its route has a page; a
// group whose entries are all hidden is dropped.
class MenuModel {
public:
    using RouteExists = std::function<bool(const QString &route)>;

    // The sections in menu order.
    static const QList<MenuSection> &sections();

    // Start-up installs the features' declared entries once.
    static void installEntries(QList<MenuEntryDecl> entries);
    static const QList<MenuEntryDecl> &installedEntries();

    // From the installed entries.
    static QList<MenuItem> build(const MenuAccess &access, const RouteExists &routeExists);
    static QList<MenuItem> build(const QList<MenuEntryDecl> &entries, const MenuAccess &access,
                                 const RouteExists &routeExists);
    // Whether the user's keys let the entry show.
    static bool allows(const MenuEntryDecl &entry, const MenuAccess &access);
    // Every route the menu can lead to, for the full-access case.
    static QStringList allRoutes(const MenuAccess &access);
};

} // namespace app
