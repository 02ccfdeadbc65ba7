/*
 * Judges a user from the role enum, the free-text role label, the owner's id and the account
 * flags, keeping no state of its own. roleText() does not call isFondateur() or isAdmin(): the
 * caller passes both verdicts in, and so decides whether an owner id counted.
 */
#include "app/modules/schools/utils/school_staff_rules.h"

#include "app/translations/app_translations.h"

namespace app {

namespace {

QString staffLabel(const User &user)
{
    return user.roleLabel.value_or(QString()).trimmed().toLower();
}

} // namespace

bool SchoolStaffRules::isAdmin(const User &user)
{
    // The enum is enough by itself; the label is read when the role is another one.
    if (user.role == UserRole::admin)
        return true;
    const QString label = staffLabel(user);
    return label == QLatin1String("admin") || label == QLatin1String("administrateur")
           || label == QLatin1String("superadmin") || label == QLatin1String("super admin");
}

bool SchoolStaffRules::isFondateur(const User &user, std::optional<qint64> ownerId)
{
    if (ownerId && user.id == ownerId)
        return true;
    return staffLabel(user) == QLatin1String("fondateur");
}

bool SchoolStaffRules::isPlatform(const User &user)
{
    return staffLabel(user) == QLatin1String("brindel");
}

QString SchoolStaffRules::roleText(const User &user, bool fondateur, bool admin)
{
    const QString founderText = AppTranslations::tr(QStringLiteral("schools_users_role_fondateur"));
    const QString adminText = AppTranslations::tr(QStringLiteral("schools_users_role_admin"));
    if (fondateur && admin)
        return founderText + QStringLiteral(" · ") + adminText;
    if (fondateur)
        return founderText;
    if (admin)
        return adminText;
    // Trimmed but not lowercased, unlike staffLabel(), because this text is displayed.
    const QString label = user.roleLabel.value_or(QString()).trimmed();
    return label.isEmpty() ? QStringLiteral("—") : label;
}

QPair<QString, QString> SchoolStaffRules::status(const User &user)
{
    // The order sets the priority: a deleted account reads as deleted even if it is also
    // validated, and a disabled one reads as disabled before its validation is looked at.
    if (user.isDeleted)
        return {QStringLiteral("users_status_deleted"), QStringLiteral("error")};
    if (!user.statusCompte)
        return {QStringLiteral("common_status_disabled"), QStringLiteral("error")};
    if (user.isValide)
        return {QStringLiteral("common_status_valid"), QStringLiteral("success")};
    return {QStringLiteral("common_status_pending"), QStringLiteral("warning")};
}

} // namespace app
