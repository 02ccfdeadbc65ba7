/*
 * Decides which loaded users a list shows and works out the figures, names and layout numbers the
 * screens display, without any state of its own. passes drops the platform's staff first, then
 * applies the search, role, status and school criteria, so a user must satisfy each one that is
 * set. The state functions share stateOf, which keeps the counts and the status text in agreement.
 * The role functions read the loaded roles as maps with "id" and "nom".
 */
#include "app/modules/users/controllers/user_list_rules.h"

#include "app/services/users/user_role_names.h"
#include "app/translations/app_translations.h"
#include "app/utils/json_reader.h"

#include <QtMath>

#include <algorithm>

namespace app {

namespace {

constexpr int kCardGap = 16;
constexpr int kCardMinWidth = 300;
constexpr int kCardMaxWidth = 400;
constexpr int kCardMaxColumns = 8;

// Gives an empty string for a role without a name, so the comparison in isPlatformStaff fails
// instead of matching some text form of null.
QString lowerNameOfRole(const QVariantMap &role)
{
    const QVariant nom = json::at(role, QStringLiteral("nom"));
    return json::isNone(nom) ? QString() : json::textForm(nom).toLower();
}

} // namespace

std::optional<qint64> UserListRules::roleIdOf(const QVariantMap &role)
{
    const QVariant id = json::at(role, QStringLiteral("id"));
    if (json::isInteger(id))
        return id.toLongLong();
    // An id may come as text: " 12 " is trimmed and read as 12. Other kinds of value, a missing id
    // included, give no id.
    if (json::isText(id))
        return json::parseIntegerText(id.toString().trimmed());
    return std::nullopt;
}

bool UserListRules::isPlatformStaff(const User &user, const QList<QVariantMap> &roles)
{
    // The label is tested first because it needs no loaded roles; the id lookup below finds
    // nothing while `roles` is still empty.
    if (UserRoleNames::isPlatformStaffLabel(user.roleLabel))
        return true;
    if (!user.roleId)
        return false;
    for (const QVariantMap &role : roles) {
        // The user's role id is known to be set here, so a role map without an id cannot match.
        // The first role with that id settles the answer, and its name must be equal, not just
        // contain the text.
        if (roleIdOf(role) == user.roleId)
            return lowerNameOfRole(role).trimmed() == QLatin1String("brindel");
    }
    return false;
}

// The criteria combine with "and": the first one that fails ends the test.
bool UserListRules::passes(const User &user, const Filters &filters, const QList<QVariantMap> &roles)
{
    if (isPlatformStaff(user, roles))
        return false;
    if (!filters.search.isEmpty()) {
        // Both sides are lower-cased, and the full name is searched too so that a text spanning
        // the two names, which neither field holds alone, is found.
        const QString s = filters.search.toLower();
        const bool found = user.nom.toLower().contains(s) || user.prenom.toLower().contains(s) ||
                           user.email.toLower().contains(s) || user.telephone.toLower().contains(s) ||
                           user.fullName().toLower().contains(s);
        if (!found)
            return false;
    }
    if (!filters.roleFilter.isEmpty() && !UserRoleNames::userMatchesFilter(user, filters.roleFilter, roles))
        return false;
    // showDeleted counts only while no status is chosen. A status text that matches none of the
    // branches below filters nothing, so deleted users pass as well.
    if (filters.statusFilter.isEmpty()) {
        if (!filters.showDeleted && user.isDeleted)
            return false;
    } else if (filters.statusFilter == QLatin1String("Valide")) {
        if (!(user.statusCompte && !user.isDeleted && user.isValide))
            return false;
    } else if (filters.statusFilter == QLatin1String("Desactive")) {
        // Only the account flag is read, so a deleted user whose account is off also passes here.
        if (user.statusCompte)
            return false;
    } else if (filters.statusFilter == QLatin1String("En attente")) {
        if (user.isValide || user.isDeleted)
            return false;
    } else if (filters.statusFilter == QLatin1String("Supprimer")) {
        if (!user.isDeleted)
            return false;
    }
    if (!filters.schoolFilter.isEmpty()) {
        // The id must match in full while the code may just contain the text: "12" accepts school
        // 12 and a code such as "A123", but not school 123 by its id.
        const bool sameSchool = user.instanceId && QString::number(*user.instanceId) == filters.schoolFilter;
        if (!sameSchool && !user.code.contains(filters.schoolFilter))
            return false;
    }
    return true;
}

UserListRules::Stats UserListRules::statsOf(const QList<User> &loaded, qint64 reportedTotal)
{
    Stats stats;
    for (const User &user : loaded) {
        switch (stateOf(user)) {
        case State::Active:
            ++stats.active;
            break;
        case State::Inactive:
            ++stats.inactive;
            break;
        case State::Deleted:
            ++stats.deleted;
            break;
        }
    }
    stats.total = reportedTotal >= 1 ? reportedTotal : loaded.size();
    // A divisor of 1 for an empty list avoids 0/0. The shares are of the loaded users, not of the
    // reported total: 3 loaded with 2 active and 1 deleted give 0.67 active and 0 inactive.
    const double divisor = loaded.isEmpty() ? 1.0 : double(loaded.size());
    stats.activeShare = stats.active / divisor;
    stats.inactiveShare = stats.inactive / divisor;
    return stats;
}

QString UserListRules::percentText(double share)
{
    return QString::number(qRound(share * 100)) + QLatin1Char('%');
}

UserListRules::State UserListRules::stateOf(const User &user)
{
    // Deletion wins over the account flag, so a deleted user whose account is still on counts as
    // deleted, not as active.
    if (user.isDeleted)
        return State::Deleted;
    return user.statusCompte ? State::Active : State::Inactive;
}

QString UserListRules::statusKey(const User &user)
{
    switch (stateOf(user)) {
    case State::Deleted:
        return QStringLiteral("users_status_deleted");
    case State::Active:
        return QStringLiteral("common_active");
    case State::Inactive:
        break;
    }
    return QStringLiteral("common_inactive");
}

UserListRules::RoleFamily UserListRules::roleFamilyOf(const User &user)
{
    // A classified role wins over the label: a teacher labelled "Comptable" stays in the Teacher
    // family.
    if (user.role) {
        switch (*user.role) {
        case UserRole::admin:
            return RoleFamily::Admin;
        case UserRole::teacher:
            return RoleFamily::Teacher;
        case UserRole::parent:
            return RoleFamily::Parent;
        case UserRole::student:
            return RoleFamily::Student;
        }
    }
    const QString label = user.roleLabel.value_or(QString()).toLower();
    if (label.contains(QLatin1String("comptable")) || label.contains(QLatin1String("caisse")))
        return RoleFamily::Finance;
    // Both spellings are tested since labels come with or without the accent; the accented one is
    // a QStringLiteral because a Latin-1 view would misread its UTF-8 bytes.
    if (label.contains(QLatin1String("secretaire")) || label.contains(QStringLiteral("secrétaire")))
        return RoleFamily::Secretary;
    if (user.roleId)
        return RoleFamily::Other;
    return RoleFamily::Unknown;
}

QString UserListRules::roleName(const User &user, const QList<QVariantMap> &roles)
{
    const QString label = user.roleLabel.value_or(QString()).trimmed();
    if (!label.isEmpty())
        return label;
    if (user.roleId) {
        for (const QVariantMap &role : roles) {
            if (roleIdOf(role) != user.roleId)
                continue;
            const QVariant nom = json::at(role, QStringLiteral("nom"));
            const QString name = json::isNone(nom) ? QString() : json::textForm(nom).trimmed();
            if (!name.isEmpty())
                return name;
            // The role was found but has no name; no further role is tried and the classified role
            // below takes over.
            break;
        }
    }
    if (user.role) {
        switch (*user.role) {
        case UserRole::admin:
            return t("users_role_admin");
        case UserRole::teacher:
            return t("users_role_teacher");
        case UserRole::parent:
            return t("users_role_parent");
        case UserRole::student:
            return t("users_role_student");
        }
    }
    return t("common_not_available");
}

int UserListRules::cardColumns(int width)
{
    if (width <= kCardMinWidth)
        return 1;
    // Starts from the fewest columns that keep cards within the maximum, counting one gap per
    // card. For 1000 px: 1016 / 416 = 2.44, so 3 columns of (1000 - 32) / 3 = 322 px.
    int n = int(std::ceil(double(width + kCardGap) / double(kCardMaxWidth + kCardGap)));
    // The minimum width wins over the maximum: 900 px starts at 3 columns, but 868 / 3 = 289 is
    // under 300, so 2 remain.
    while (n > 1 && double(width - (n - 1) * kCardGap) / n < kCardMinWidth)
        --n;
    return std::clamp(n, 1, kCardMaxColumns);
}

UserListRules::Range UserListRules::rangeOf(int page, int perPage, qint64 total)
{
    Range range;
    if (total <= 0)
        return range;
    // Pages count from 1. Page 2 of 30 with 45 users gives 31 to 45, the end being cut from 60.
    // The product is taken in 64 bits, so a large page number does not overflow an int.
    range.from = qint64(page - 1) * perPage + 1;
    range.to = std::clamp<qint64>(qint64(page) * perPage, 0, total);
    return range;
}

QString UserListRules::initialOf(const QString &fullName)
{
    const QString trimmed = fullName.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

} // namespace app
