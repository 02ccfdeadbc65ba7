/*
 * Answers access and navigation questions from a user's role value and free-text role label, which
 * may disagree or be missing. The label is compared trimmed and in lower case, so " Admin " equals
 * "admin". The parent test comes before the teacher test, and the home route and class restriction
 * rely on that order.
 */
#include "app/services/session/role_rules.h"

#include "app/data/models/user.h"

namespace app {

// A null user and a missing label both give an empty string, so callers test for emptiness once.
QString RoleRules::normalisedLabel(const User *user)
{
    if (!user || !user->roleLabel)
        return {};
    return user->roleLabel->trimmed().toLower();
}

bool RoleRules::isPrivilegedRoleLabel(const QString &label)
{
    const QString l = label.trimmed().toLower();
    return l == QLatin1String("brindel") || l == QLatin1String("superadmin") || l == QLatin1String("admin");
}

bool RoleRules::currentRoleIsNonPrivileged(const User *user)
{
    if (!user)
        return false;
    if (user->role == UserRole::parent || user->role == UserRole::teacher)
        return true;
    const QString label = normalisedLabel(user);
    if (label.isEmpty())
        return false;
    // The substring test also accepts longer labels such as "parent d'élève".
    return label == QLatin1String("parent") || label == QLatin1String("enseignant")
           || label == QLatin1String("teacher") || label.contains(QLatin1String("parent"));
}

bool RoleRules::hasPrivilegedFullAccess(const User *user, bool fullAccessGranted)
{
    // An explicit grant needs no root flag, but a parent or teacher role or label cancels it.
    if (fullAccessGranted)
        return !currentRoleIsNonPrivileged(user);
    if (!user || !user->isRoot)
        return false;
    return isPrivilegedRoleLabel(normalisedLabel(user)) || user->role == UserRole::admin;
}

bool RoleRules::isParentRole(const User *user)
{
    if (!user)
        return false;
    if (user->role == UserRole::parent)
        return true;
    return normalisedLabel(user).contains(QLatin1String("parent"));
}

bool RoleRules::isEnseignantRole(const User *user)
{
    // Someone matching both roles, such as the label "parent enseignant", counts as a parent only.
    if (!user || isParentRole(user))
        return false;
    if (user->role == UserRole::teacher)
        return true;
    const QString label = normalisedLabel(user);
    return label == QLatin1String("teacher") || label == QLatin1String("enseignants")
           || label.contains(QLatin1String("enseignant"));
}

QString RoleRules::homeRoute(const User *user)
{
    if (isParentRole(user))
        return QStringLiteral("/parent-dashboard");
    if (isEnseignantRole(user))
        return QStringLiteral("/enseignant-dashboard");
    return QStringLiteral("/home");
}

bool RoleRules::restrictsElevesToAssignedClasses(const User *user)
{
    if (!user || isParentRole(user))
        return false;
    // A non-empty label overrides the role: a teacher labelled "admin" is not restricted, while an
    // unlisted label is, whatever the role. The role decides only when the label is blank.
    const QString label = normalisedLabel(user);
    if (!label.isEmpty()) {
        return label != QLatin1String("brindel") && label != QLatin1String("superadmin")
               && label != QLatin1String("admin") && label != QLatin1String("fondateur");
    }
    return user->role == UserRole::teacher;
}

} // namespace app
