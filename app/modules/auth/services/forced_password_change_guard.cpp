/*
 * Applies the forced password change to navigation: `redirect` reads the stored requirement and
 * `decide` turns it into a target.
 */
#include "app/modules/auth/services/forced_password_change_guard.h"

#include "app/modules/auth/services/password_change_requirement.h"

namespace app {

std::optional<QString> ForcedPasswordChangeGuard::decide(const QString &route, bool changeRequired)
{
    // The query is cut off before the comparison, so "/change-password?x=1" still counts as the
    // target and is not redirected to itself.
    const QString path = route.section(QLatin1Char('?'), 0, 0);
    if (!changeRequired || path == QLatin1String("/change-password"))
        return std::nullopt;
    return QStringLiteral("/change-password");
}

std::optional<QString> ForcedPasswordChangeGuard::redirect(const QString &route)
{
    return decide(route, PasswordChangeRequirement::isRequiredForCurrentUser());
}

} // namespace app
