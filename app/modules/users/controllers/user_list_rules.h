#pragma once

#include "app/data/models/user.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace app {

// The plain rules of the users lists, shared by the controller and the
// screens: which loaded users a list shows, the figures above it, the state,
// role name and role family of a user, the card columns and the footer's
// range.
class UserListRules
{
public:
    // The criteria chosen on the screen; an empty text is no criterion.
    struct Filters
    {
        QString search;
        QString roleFilter;
        // "Valide", "Desactive", "En attente", "Supprimer".
        QString statusFilter;
        // An establishment id as typed by a platform administrator.
        QString schoolFilter;
        bool showDeleted = false;
    };

    // The platform's own staff never shows: by its label, or by the loaded
    // role its role id names (`roles`: maps with "id" and "nom").
    static bool isPlatformStaff(const User &user, const QList<QVariantMap> &roles);
    // Whether a loaded user stays in the list under `filters`. Without a
    // status filter and without `showDeleted`, deleted users are hidden.
    static bool passes(const User &user, const Filters &filters, const QList<QVariantMap> &roles);

    struct Stats
    {
        qint64 total = 0;
        int active = 0;
        int inactive = 0;
        int deleted = 0;
        // Shares of the loaded users (0 when none is loaded).
        double activeShare = 0;
        double inactiveShare = 0;
    };
    // `reportedTotal` (the back end's total) wins when it is 1 or more.
    static Stats statsOf(const QList<User> &loaded, qint64 reportedTotal);
    // "67%" for 2 of 3.
    static QString percentText(double share);

    enum class State { Active, Inactive, Deleted };
    static State stateOf(const User &user);
    // "users_status_deleted", "common_active", "common_inactive".
    static QString statusKey(const User &user);

    // The family a role's colour follows.
    enum class RoleFamily { Admin, Teacher, Parent, Student, Finance, Secretary, Other, Unknown };
    static RoleFamily roleFamilyOf(const User &user);
    // The label, else the loaded role's name for its role id, else the
    // classified role's name, else "common_not_available" (translated).
    static QString roleName(const User &user, const QList<QVariantMap> &roles);

    // Cards of at most 400 px and at least 300 px side by side in `width`
    // (16 px between them), from 1 to 8.
    static int cardColumns(int width);

    // "from" and "to" of the footer's "Affichage de {from} à {to} sur {total}".
    struct Range
    {
        qint64 from = 0;
        qint64 to = 0;
    };
    static Range rangeOf(int page, int perPage, qint64 total);

    // The first character of the full name, upper-cased; "?" when empty.
    static QString initialOf(const QString &fullName);
    // A loaded role's id ("id" as a number or a text holding one).
    static std::optional<qint64> roleIdOf(const QVariantMap &role);
};

} // namespace app
