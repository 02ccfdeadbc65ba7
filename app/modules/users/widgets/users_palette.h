#pragma once

#include "app/modules/users/controllers/user_list_rules.h"

#include <QColor>
#include <QString>

namespace app {

// The colours of the users screens, all from the theme tokens in force (the
// establishment's primary colour among them): a role family's colour, a
// state's, and a colour at a given opacity for tints.
class UsersPalette
{
public:
    static QColor roleColor(UserListRules::RoleFamily family);
    static QColor roleColorOf(int family) { return roleColor(UserListRules::RoleFamily(family)); }
    // The state's colour: green active, grey inactive, red deleted.
    static QColor stateColor(UserListRules::State state);
    static QColor stateColorOf(int state) { return stateColor(UserListRules::State(state)); }
    // The accent bar of a card: red deleted, green active, primary inactive.
    static QColor accentOf(int state);
    static QColor tint(const QColor &color, double alpha);
    // "rgba(r,g,b,a)" for a style sheet.
    static QString css(const QColor &color, double alpha = 1.0);
};

} // namespace app
