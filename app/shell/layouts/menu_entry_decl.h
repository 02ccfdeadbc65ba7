#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace app {

// How an entry opens its page: pushed on the stack, or in place of the
// current list page.
enum class MenuAction { Push, Routine };

// One entry of the navigation menu, as a feature declares it.
struct MenuEntryDecl {
    // The menu section it stands in (MenuModel::sections()).
    QString section;
    QString titleKey;
    QString route;
    MenuAction action = MenuAction::Routine;
    QString icon; // name in the standard icon set
    QString identity; // objectName stem, completed with "mobile" or "desktop"
    // The permission keys that show it: the user needs one key of every
    // list. The first list holds the key its route declares. Empty: always.
    QList<QStringList> keys;
    // Shown only to the "brindel" role (MenuRules::isBrindelUser).
    bool brindelOnly = false;
    // The route of another feature's entry of the same section this one
    // stands right after; empty: in feature order.
    QString after;
};

} // namespace app
