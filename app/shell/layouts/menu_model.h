#pragma once

#include "app/shell/layouts/menu_rules.h"

#include <QList>
#include <QString>

#include <functional>

namespace app {

// One element of the navigation menu as shown for a given user.
struct MenuItem {
    enum class Kind { Entry, Group, Gap };
    enum class Action { Push, Routine };
    Kind kind = Kind::Entry;
    QString titleKey;
    QString icon; // name in the standard icon set
    QString route; // a group's route keys its activity rule
    Action action = Action::Push;
    QString identity; // objectName stem, completed with "mobile" or "desktop"
    QList<MenuItem> children;
};

// The menu's entries in order, each kept only when its gate holds and its
// route has a page; a group whose entries are all hidden is dropped.
class MenuModel {
public:
    using RouteExists = std::function<bool(const QString &route)>;

    static QList<MenuItem> build(const MenuAccess &access, const RouteExists &routeExists);
    // Every route the menu can lead to, for the full-access case.
    static QStringList allRoutes(const MenuAccess &access);
};

} // namespace app
