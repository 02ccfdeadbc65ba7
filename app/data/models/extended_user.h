#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace app {

enum class StatusCompte { actif, inactif, suspendu, enAttente };
enum class Genre { homme, femme };

QString statusCompteName(StatusCompte status); // "actif", ..., "enAttente"
QString statusCompteText(StatusCompte status); // "StatusCompte.actif", ...
QString genreName(Genre genre);                // "homme", "femme"
QString genreText(Genre genre);                // "Genre.homme", ...

// The user record of the older user provider and of the users preload.
struct ExtendedUser
{
    std::optional<qint64> id;
    QString code;
    QString nom;
    QString prenom;
    QString telephone;
    QString email;
    std::optional<QString> photo;
    QString adresse;
    QString uuid;
    bool isDeleted = false;
    bool isValide = true;
    StatusCompte statusCompte = StatusCompte::actif;
    QString profession;
    Genre genre = Genre::homme;
    std::optional<QString> password; // carried as received, never written
    std::optional<PreciseDateTime> emailVerifiedAt;
    qint64 roleId = 0;
    QString instanceId;
    std::optional<QString> tokenUpdatePassword; // never written
    std::optional<PreciseDateTime> dateValidatedTokenPassword;
    std::optional<QString> rememberToken; // never written
    bool isRoot = false;
    std::optional<PreciseDateTime> createdAt;
    std::optional<PreciseDateTime> updatedAt;

    QString nomComplet() const { return prenom + QLatin1Char(' ') + nom; }

    // Throws json::FormatError when "id" or "role_id" is neither text, a
    // whole number nor null, or a flag is not a boolean.
    static ExtendedUser fromMap(const QVariantMap &map);
    static ExtendedUser fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    ExtendedUser copyWith(const std::optional<PreciseDateTime> &createdAt,
                          const std::optional<PreciseDateTime> &updatedAt, const QString &uuid) const;

    static StatusCompte parseStatus(const QVariant &value);
    static Genre parseGenre(const QVariant &value);
    static std::optional<PreciseDateTime> parseDateTime(const QVariant &value);
};

} // namespace app
