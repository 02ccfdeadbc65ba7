#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The user behind a notification recipient line.
struct DestinataireUtilisateurMini
{
    std::optional<qint64> id;
    std::optional<QString> nom;
    std::optional<QString> prenom;
    std::optional<QString> email;

    // First and last name, trimmed; "—" when both are missing.
    QString displayName() const;

    static DestinataireUtilisateurMini fromMap(const QVariantMap &map);
    static DestinataireUtilisateurMini fromJson(const QJsonObject &json);
};

} // namespace app
