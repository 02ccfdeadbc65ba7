#pragma once

#include "app/data/models/user.h"
#include "app/modules/users/controllers/users_mode.h"

#include <QList>
#include <QString>

namespace app {

// Which actions a user's card menu and a table row's menu offer, by the
// screen's mode, the rights of the signed-in user and what the program has
// (the timetable route, a source of a parent's children). Plain rules: the
// screens build their menus from them and the controller runs the choice.
class UserRowActions
{
public:
    enum class Action { View, Edit, Timetable, Children, Validate, ToggleStatus, ResetPassword, Delete };

    struct Context
    {
        UsersMode mode = UsersMode::Users;
        bool canView = false;
        bool canEdit = false;
        bool canActivate = false;
        // The delete right, and the user is not the signed-in one.
        bool canDeleteTarget = false;
        bool timetableAvailable = false;
        bool childrenAvailable = false;
    };

    // The card's menu, in order. `Delete` restores a deleted user.
    static QList<Action> cardMenu(const User &user, const Context &context);
    // The table row's menu (view and edit are its inline buttons).
    static QList<Action> rowMenu(const User &user, const Context &context);
    // Whether the row shows its menu button at all.
    static bool rowHasMenu(const User &user, const Context &context);
    // Whether the delete entry shows: a restore for a deleted user needs the
    // activate right, a deletion the delete right on another user.
    static bool offersDeleteOrRestore(const User &user, const Context &context);
    static bool offersValidation(const User &user, const Context &context);

    // "view", "edit", "emploi_temps", "view_children", "validate_account",
    // "toggle_status", "reset_password", "delete".
    static QString idOf(Action action);
    // The entry's text key for `user` ("users_restore" for a deleted user's
    // delete entry, "users_activate" or "users_deactivate" by its state).
    static QString labelKey(Action action, const User &user);
};

} // namespace app
