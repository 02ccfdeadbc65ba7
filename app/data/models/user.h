#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// How the program classifies an account's role.
enum class UserRole { admin, teacher, parent, student };
enum class UserGender { male, female };

// "admin", "teacher", ...
QString userRoleName(UserRole role);
// "UserRole.admin", ...: the text form that other code searches.
QString userRoleText(UserRole role);
QString userGenderText(UserGender gender);

// Optional changes of User::copyWith: a field given replaces the old one.
struct UserChanges
{
    std::optional<qint64> id{};
    std::optional<QString> uuid{};
    std::optional<QString> code{};
    std::optional<QString> nom{};
    std::optional<QString> prenom{};
    std::optional<QString> telephone{};
    std::optional<QString> email{};
    std::optional<QString> adresse{};
    std::optional<QString> profession{};
    std::optional<qint64> roleId{};
    std::optional<UserRole> role{};
    std::optional<QString> roleLabel{};
    std::optional<QString> instanceName{};
    std::optional<qint64> nbreEcole{};
    std::optional<PreciseDateTime> updatedAt{};
};

// The account of one person of an establishment, with the establishment it
// currently works in. Built from the back end's user objects, the stored
// session and the local users table.
struct User
{
    std::optional<qint64> id;
    std::optional<QString> uuid;
    QString code = generatedCode();
    QString nom;
    QString prenom;
    QString telephone;
    QString email;
    std::optional<QString> photo;
    std::optional<QString> adresse;
    QString genre; // "Masculin" or "Feminin"
    std::optional<QString> profession;
    std::optional<QString> password; // carried as received, never written to the map form
    std::optional<PreciseDateTime> emailVerifiedAt;
    std::optional<QString> rememberToken; // carried as received, never written
    std::optional<qint64> roleId;
    std::optional<UserRole> role;
    std::optional<QString> roleLabel; // the role's name as the back end gives it
    bool isRoot = false;
    std::optional<QString> instanceName;
    std::optional<qint64> instanceId;
    std::optional<QString> instanceSigle;
    std::optional<QString> instanceAdresse;
    std::optional<QString> instanceTelephone;
    std::optional<QString> instanceEmail;
    std::optional<QString> instanceSite;
    std::optional<QString> anneeScolaire;
    bool isDeleted = false;
    bool isValide = true;
    bool statusCompte = true;
    std::optional<QString> tokenUpdatePassword; // carried as received, never written
    std::optional<PreciseDateTime> dateValidatedTokenPassword;
    std::optional<qint64> nbreEcole;
    PreciseDateTime createdAt = PreciseDateTime::now();
    PreciseDateTime updatedAt = PreciseDateTime::now();
    std::optional<QString> token; // older sign-in code's token, never written

    // Never fails on missing keys; throws json::FormatError when "id",
    // "role_id", "instance_id" or "nbre_ecole" is neither a whole number, a
    // text nor null.
    static User fromMap(const QVariantMap &map);
    static User fromJson(const QJsonObject &json);
    // The map form; the credentials are never part of it.
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    using Changes = UserChanges;
    // A field given replaces the old one; one left out keeps it.
    User copyWith(const Changes &changes) const;

    QString fullName() const { return prenom + QLatin1Char(' ') + nom; }
    UserGender gender() const;

    // Classifies a role name; none for unknown names (a founder's, an
    // accountant's) and for the empty text.
    static std::optional<UserRole> parseRoleFromString(const std::optional<QString> &name);
    // "USER-" and the last digits of the current time in milliseconds.
    static QString generatedCode();
};

} // namespace app
