#pragma once

#include "app/data/models/user.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace app {

// The rules on role names that the users service and the users screens
// share: the classification of a label, the equivalent names of a filter,
// and who works across establishments.
class UserRoleNames
{
public:
    // Exact names first ("admin", "superadmin", "administrateur";
    // "teacher", "enseignant"; "parent"; "student", "etudiant", "élève",
    // "eleve"), then a label containing "enseignant" or "teacher", or
    // "parent". With `adminBySubstring` (the list reading), a label
    // containing "admin" is admin too.
    static std::optional<UserRole> classify(const QString &label, bool adminBySubstring = false);
    // The names a local role filter looks for: the name itself, the two
    // teacher names together, the four administrator names together.
    static QStringList localCandidates(const QString &name);
    // Equal without regard to case, or both teacher names.
    static bool equivalent(const QString &a, const QString &b);
    // Whether `user` matches the role filter `filter` (a role name), given
    // the role list the screen holds (maps with "id" and "nom"): a role of
    // the list whose name matches names the user's role id; else the user's
    // own classified role and label decide. No role list: every user.
    static bool userMatchesFilter(const User &user, const QString &filter, const QList<QVariantMap> &roles);

    // The platform's own staff: the label, trimmed and lower-cased, is
    // "brindel".
    static bool isPlatformStaffLabel(const std::optional<QString> &label);
    // Staff of the platform or a super administrator ("brindel",
    // "superadmin", "super admin"): sees and filters every establishment.
    static bool isPlatformAdminLabel(const std::optional<QString> &label);
    // Role names never offered in a role choice: "brindel", "fondateur",
    // "superadmin".
    static bool isReservedRoleName(const QString &name);
};

} // namespace app
