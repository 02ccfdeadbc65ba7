/*
 * Works out the menu entries for one user from the rights and means given in a Context, and maps
 * each action to its id and text key. cardMenu holds the conditions and the order; rowMenu takes
 * its result and removes two entries, so a change in cardMenu reaches both menus. Nothing is kept
 * between calls.
 */
#include "app/modules/users/controllers/user_row_actions.h"

namespace app {

namespace {

bool offersTimetable(const UserRowActions::Context &c)
{
    return c.mode == UsersMode::Enseignants && c.canView && c.timetableAvailable;
}

bool offersChildren(const UserRowActions::Context &c)
{
    return c.mode == UsersMode::Parents && c.canView && c.childrenAvailable;
}

} // namespace

// One entry serves two actions with different rights: for a deleted user canDeleteTarget has no
// say, and for the others canActivate has none.
bool UserRowActions::offersDeleteOrRestore(const User &user, const Context &context)
{
    return user.isDeleted ? context.canActivate : context.canDeleteTarget;
}

bool UserRowActions::offersValidation(const User &user, const Context &context)
{
    // An account already validated, or deleted, has nothing to validate, whatever the rights.
    return context.canActivate && !user.isValide && !user.isDeleted;
}

QList<UserRowActions::Action> UserRowActions::cardMenu(const User &user, const Context &context)
{
    // The order of the appends is the order on screen. Edit and ResetPassword hang on the same
    // right but stand apart in the menu.
    QList<Action> actions;
    if (context.canView)
        actions << Action::View;
    if (context.canEdit)
        actions << Action::Edit;
    if (offersTimetable(context))
        actions << Action::Timetable;
    if (offersChildren(context))
        actions << Action::Children;
    if (offersValidation(user, context))
        actions << Action::Validate;
    // Neither deletion nor validation is looked at: with the right, the entry is offered for each
    // user.
    if (context.canActivate)
        actions << Action::ToggleStatus;
    if (context.canEdit)
        actions << Action::ResetPassword;
    if (offersDeleteOrRestore(user, context))
        actions << Action::Delete;
    return actions;
}

QList<UserRowActions::Action> UserRowActions::rowMenu(const User &user, const Context &context)
{
    // With only the view and edit rights, the card menu is View, Edit, ResetPassword and the row
    // menu keeps ResetPassword alone.
    QList<Action> actions = cardMenu(user, context);
    actions.removeAll(Action::View);
    actions.removeAll(Action::Edit);
    return actions;
}

bool UserRowActions::rowHasMenu(const User &user, const Context &context)
{
    // Asks rowMenu itself, so the button cannot appear over an empty menu.
    return !rowMenu(user, context).isEmpty();
}

// Delete leaves the switch and shares the final return, so each path returns an id. A restore has
// the same id as a deletion, since both are the Delete action.
QString UserRowActions::idOf(Action action)
{
    switch (action) {
    case Action::View:
        return QStringLiteral("view");
    case Action::Edit:
        return QStringLiteral("edit");
    case Action::Timetable:
        return QStringLiteral("emploi_temps");
    case Action::Children:
        return QStringLiteral("view_children");
    case Action::Validate:
        return QStringLiteral("validate_account");
    case Action::ToggleStatus:
        return QStringLiteral("toggle_status");
    case Action::ResetPassword:
        return QStringLiteral("reset_password");
    case Action::Delete:
        break;
    }
    return QStringLiteral("delete");
}

QString UserRowActions::labelKey(Action action, const User &user)
{
    switch (action) {
    case Action::View:
        return QStringLiteral("common_view_details");
    case Action::Edit:
        return QStringLiteral("common_edit");
    case Action::Timetable:
        return QStringLiteral("users_enseignant_timetable");
    case Action::Children:
        return QStringLiteral("parents_view_children");
    case Action::Validate:
        return QStringLiteral("users_validate_account");
    case Action::ToggleStatus:
        // The label names what the click will do, not the present state: an active account reads
        // "deactivate".
        return user.statusCompte ? QStringLiteral("users_deactivate") : QStringLiteral("users_activate");
    case Action::ResetPassword:
        return QStringLiteral("users_reset_password_title");
    case Action::Delete:
        break;
    }
    return user.isDeleted ? QStringLiteral("users_restore") : QStringLiteral("common_delete");
}

} // namespace app
