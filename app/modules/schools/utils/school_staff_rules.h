#pragma once

#include "app/data/models/user.h"

#include <QString>

#include <optional>

namespace app {

// How the establishment's user lists judge a user: administrator,
// founder (the establishment's owner counts as one), the platform's own
// role, and the role and status texts of a row.
class SchoolStaffRules
{
public:
    // The `admin` role, or a label "admin", "administrateur", "superadmin",
    // "super admin" (trimmed, any case).
    static bool isAdmin(const User &user);
    // The owner when one is given, else the label "fondateur".
    static bool isFondateur(const User &user, std::optional<qint64> ownerId = std::nullopt);
    // The label "brindel" (trimmed, any case).
    static bool isPlatform(const User &user);
    // Founder and administrator texts joined by " · ", else the label, else "—".
    static QString roleText(const User &user, bool fondateur, bool admin);
    // The status's translation key and whether it is an alert (red), a
    // success (green) or pending (orange): "error", "success", "warning".
    static QPair<QString, QString> status(const User &user);
};

} // namespace app
