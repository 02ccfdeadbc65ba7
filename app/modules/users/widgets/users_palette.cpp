/*
 * Maps role families and account states to colours of the current theme, and derives translucent
 * or style-sheet forms from a colour. The tokens are looked up at each call, so a colour kept by a
 * caller does not follow a later theme change.
 */
#include "app/modules/users/widgets/users_palette.h"

#include "app/core/constants/theme_tokens.h"

namespace app {

// Unknown leaves the switch, as does a number outside the enum cast by roleColorOf, so both get
// the muted text colour.
QColor UsersPalette::roleColor(UserListRules::RoleFamily family)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    switch (family) {
    case UserListRules::RoleFamily::Admin:
        return tokens.error;
    case UserListRules::RoleFamily::Teacher:
        return tokens.info;
    case UserListRules::RoleFamily::Parent:
        return tokens.success;
    case UserListRules::RoleFamily::Student:
        return tokens.accent;
    case UserListRules::RoleFamily::Finance:
    case UserListRules::RoleFamily::Other:
        return tokens.secondary;
    case UserListRules::RoleFamily::Secretary:
        return tokens.primary;
    case UserListRules::RoleFamily::Unknown:
        break;
    }
    return tokens.textMuted;
}

QColor UsersPalette::stateColor(UserListRules::State state)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    switch (state) {
    case UserListRules::State::Active:
        return tokens.success;
    case UserListRules::State::Deleted:
        return tokens.error;
    case UserListRules::State::Inactive:
        break;
    }
    return tokens.textMuted;
}

// Differs from stateColor only in its fallback: Inactive, or an unlisted number, gives the primary
// colour.
QColor UsersPalette::accentOf(int state)
{
    const ThemeTokens &tokens = ThemeTokens::current();
    switch (UserListRules::State(state)) {
    case UserListRules::State::Active:
        return tokens.success;
    case UserListRules::State::Deleted:
        return tokens.error;
    case UserListRules::State::Inactive:
        break;
    }
    return tokens.primary;
}

QColor UsersPalette::tint(const QColor &color, double alpha)
{
    QColor c = color;
    c.setAlphaF(float(alpha));
    return c;
}

// The opacity of `color` itself is ignored: opaque red with alpha 0.5 gives "rgba(255,0,0,0.5)".
QString UsersPalette::css(const QColor &color, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

} // namespace app
