/*
 * Decides what role names mean by comparing lower-cased text, in French and English. Some rules
 * match whole names and others accept a name inside a longer one, so the order of the tests
 * decides the outcome. Filtering a user combines the ids of the matching roles in a supplied list
 * with the user's own role and label. The functions keep no state between calls.
 */
#include "app/services/users/user_role_names.h"

#include "app/utils/json_reader.h"

#include <QSet>

namespace app {

namespace {

// Kept in lower case because the code compares them with text that has already been lower-cased.
const QString kRoleTeacherFr = QStringLiteral("enseignant");
const QString kRoleTeacherEn = QStringLiteral("teacher");

bool isTeacherRoleName(const QString &lower)
{
    return lower == kRoleTeacherFr || lower == kRoleTeacherEn;
}

std::optional<qint64> roleMapIdOf(const QVariant &value)
{
    if (json::isInteger(value))
        return value.toLongLong();
    // A fractional id yields none, and the filter then ignores that role's id.
    if (json::isReal(value))
        return json::wholeReal(value.toDouble());
    if (json::isText(value))
        return json::parseIntegerText(value.toString().trimmed());
    return std::nullopt;
}

QString roleLowerText(const QVariant &value)
{
    return json::isNone(value) ? QString() : json::textForm(value).toLower();
}

} // namespace

std::optional<UserRole> UserRoleNames::classify(const QString &label, bool adminBySubstring)
{
    const QString r = label.trimmed().toLower();
    if (r.isEmpty())
        return std::nullopt;
    if (r == QLatin1String("admin") || r == QLatin1String("superadmin") || r == QLatin1String("administrateur"))
        return UserRole::admin;
    if (isTeacherRoleName(r))
        return UserRole::teacher;
    if (r == QLatin1String("parent"))
        return UserRole::parent;
    // The accented name needs a UTF-16 literal, since `QLatin1String` would misread its UTF-8
    // bytes. Student names are matched whole only.
    if (r == QLatin1String("student") || r == QLatin1String("etudiant") || r == QStringLiteral("élève") ||
        r == QLatin1String("eleve"))
        return UserRole::student;
    // These looser tests come after the exact names, and teacher is tried before parent and admin:
    // "enseignant admin" is a teacher even with `adminBySubstring`. "super admin" matches no exact
    // name, so it is admin with that flag and none without it.
    if (r.contains(kRoleTeacherFr) || r.contains(kRoleTeacherEn))
        return UserRole::teacher;
    if (r.contains(QLatin1String("parent")))
        return UserRole::parent;
    if (adminBySubstring && r.contains(QLatin1String("admin")))
        return UserRole::admin;
    return std::nullopt;
}

QStringList UserRoleNames::localCandidates(const QString &name)
{
    const QString n = name.trimmed().toLower();
    // The trimmed, lower-cased name always comes first, even when it is blank. For
    // "administrateur" the list becomes "administrateur", "admin", "superadmin", "super admin";
    // "superadmin" on its own is not expanded.
    QStringList candidates{n};
    const auto add = [&candidates](const QString &more) {
        if (!candidates.contains(more))
            candidates.append(more);
    };
    if (isTeacherRoleName(n)) {
        add(kRoleTeacherFr);
        add(kRoleTeacherEn);
    }
    if (n == QLatin1String("admin") || n == QLatin1String("administrateur")) {
        for (const char *more : {"admin", "administrateur", "superadmin", "super admin"})
            add(QString::fromLatin1(more));
    }
    return candidates;
}

bool UserRoleNames::equivalent(const QString &a, const QString &b)
{
    // Nothing is trimmed, so surrounding spaces make two names differ.
    const QString x = a.toLower();
    const QString y = b.toLower();
    return x == y || (isTeacherRoleName(x) && isTeacherRoleName(y));
}

bool UserRoleNames::userMatchesFilter(const User &user, const QString &filter, const QList<QVariantMap> &roles)
{
    const QString f = filter.toLower();
    QSet<qint64> ids;
    for (const QVariantMap &role : roles) {
        const QString n = roleLowerText(json::at(role, QStringLiteral("nom")));
        // With the filter "enseignant", a role named "Teacher assistant" with id 4 matches, so a
        // user whose role id is 4 passes whatever their label says. An empty filter matches every
        // role, as every text contains the empty one.
        const bool matches = n == f || equivalent(n, f) || n.contains(f) ||
                             (f == kRoleTeacherFr && n.contains(kRoleTeacherEn)) ||
                             (f == kRoleTeacherEn && n.contains(kRoleTeacherFr));
        if (!matches)
            continue;
        if (const auto id = roleMapIdOf(json::at(role, QStringLiteral("id"))))
            ids.insert(*id);
    }
    if (!ids.isEmpty() && user.roleId && ids.contains(*user.roleId))
        return true;
    // An empty role list lets everyone through. A list in which no role matches, or whose ids do
    // not include the user's, goes on to the user's own role and label.
    if (ids.isEmpty() && roles.isEmpty())
        return true;
    const QString r = user.role ? userRoleName(*user.role).toLower() : QString();
    const QString l = user.roleLabel.value_or(QString()).toLower();
    return r == f || equivalent(r, f) || l == f || equivalent(l, f) || l.contains(f) ||
           (f == kRoleTeacherFr && l.contains(kRoleTeacherEn));
}

bool UserRoleNames::isPlatformStaffLabel(const std::optional<QString> &label)
{
    return label && label->trimmed().toLower() == QLatin1String("brindel");
}

bool UserRoleNames::isPlatformAdminLabel(const std::optional<QString> &label)
{
    if (!label)
        return false;
    // The whole label must match, so a plain "admin" does not qualify, and neither does an unset
    // label.
    const QString l = label->trimmed().toLower();
    return l == QLatin1String("brindel") || l == QLatin1String("superadmin") || l == QLatin1String("super admin");
}

bool UserRoleNames::isReservedRoleName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    return n == QLatin1String("brindel") || n == QLatin1String("fondateur") || n == QLatin1String("superadmin");
}

} // namespace app
