#pragma once

#include "app/data/models/user.h"
#include "app/services/http/http_error.h"

#include <QString>

#include <optional>

namespace app {

// What the sign-in form sends. A non-blank phone is used instead of the e-mail.
struct LoginCredentials {
    std::optional<QString> email;
    std::optional<QString> telephone;
    QString password;
    // The establishment and account chosen after a selection answer.
    std::optional<qint64> instanceId;
    std::optional<qint64> utilisateurId;
};

// A profile edit: a field left out is sent as the current user's value.
struct ProfileChanges {
    std::optional<QString> nom;
    std::optional<QString> prenom;
    std::optional<QString> email;
    std::optional<QString> telephone;
    std::optional<QString> adresse;
    std::optional<QString> profession;
    std::optional<QString> genre;
};

// The result of a profile or photo edit: the user to show, whether the back
// end took the change now, and the back end's rejection when there was one.
struct ProfileUpdateResult {
    std::optional<User> user;
    bool syncedOnline = false;
    std::optional<HttpError> rejection;
};

// The result of a password change: `updated`, or the HTTP error the back end
// answered with (a wrong current password, for instance).
struct PasswordUpdateResult {
    bool updated = false;
    std::optional<HttpError> error;
};

} // namespace app
