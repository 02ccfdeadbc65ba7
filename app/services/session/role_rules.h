#pragma once

#include <QString>

namespace app {

struct User;

// What the signed-in user's role allows, read from its classified role and
// its label (trimmed, lower-cased). A missing user is no one in particular.
class RoleRules {
public:
    static QString normalisedLabel(const User *user);
    // "brindel" (the operator's own staff), "superadmin", "admin".
    static bool isPrivilegedRoleLabel(const QString &label);
    // A parent or a teacher.
    static bool currentRoleIsNonPrivileged(const User *user);
    static bool hasPrivilegedFullAccess(const User *user, bool fullAccessGranted);
    static bool isParentRole(const User *user);
    static bool isEnseignantRole(const User *user);
    static QString homeRoute(const User *user);
    static bool restrictsElevesToAssignedClasses(const User *user);
};

} // namespace app
