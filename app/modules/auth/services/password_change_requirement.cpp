/*
 * Keeps a single settings entry with the key of the user who owes a password change, so a new
 * `require` replaces the previous user's. `record` writes or removes it after a sign-in, and the
 * check compares it with the key taken from the live session.
 */
#include "app/modules/auth/services/password_change_requirement.h"

#include "app/core/service_registry.h"
#include "app/services/session/jwt_api_service.h"

#include <QSettings>

namespace app {

void PasswordChangeRequirement::require(const QString &userKey)
{
    if (userKey.isEmpty())
        return;
    QSettings settings;
    settings.setValue(settingsKey(), userKey);
    settings.sync();
}

void PasswordChangeRequirement::clear()
{
    QSettings settings;
    settings.remove(settingsKey());
    settings.sync();
}

// The session must already hold the new user, because the key is read from it.
void PasswordChangeRequirement::record(bool required)
{
    const std::optional<QString> key = currentUserKey();
    if (required && key)
        require(*key);
    else
        clear();
}

bool PasswordChangeRequirement::isRequiredFor(const QString &userKey)
{
    // A missing entry reads as an empty string, which would match an empty key.
    if (userKey.isEmpty())
        return false;
    return QSettings().value(settingsKey()).toString() == userKey;
}

std::optional<QString> PasswordChangeRequirement::currentUserKey()
{
    auto *session = ServiceRegistry::instance().findOrNull<JwtApiService>();
    if (!session || !session->isLoggedIn())
        return std::nullopt;
    const std::optional<User> user = session->user();
    if (!user)
        return std::nullopt;
    // An empty uuid falls through to the id, so id 42 gives the key "42".
    if (user->uuid && !user->uuid->isEmpty())
        return *user->uuid;
    if (user->id)
        return QString::number(*user->id);
    if (!user->email.isEmpty())
        return user->email;
    return std::nullopt;
}

bool PasswordChangeRequirement::isRequiredForCurrentUser()
{
    const std::optional<QString> key = currentUserKey();
    return key && isRequiredFor(*key);
}

} // namespace app
