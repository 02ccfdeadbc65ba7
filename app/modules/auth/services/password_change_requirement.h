#pragma once

#include <QString>

#include <optional>

namespace app {

// A password change the server asked for, kept on the device for the user it
// concerns, so that restarting the program does not skip it. Set by a
// sign-in that requires the change, dropped by one that does not and by a
// successful change.
class PasswordChangeRequirement {
public:
    static QString settingsKey() { return QStringLiteral("auth/password_change_required_user"); }

    static void require(const QString &userKey);
    static void clear();
    // After a sign-in: kept for the signed-in user when required, else dropped.
    static void record(bool required);
    static bool isRequiredFor(const QString &userKey);
    // Whether the signed-in user of the session service must change the password.
    static bool isRequiredForCurrentUser();
    // The key of the signed-in user (uuid, else id, else e-mail); none when signed out.
    static std::optional<QString> currentUserKey();
};

} // namespace app
