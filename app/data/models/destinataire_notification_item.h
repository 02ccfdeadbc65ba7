#pragma once

#include "app/data/models/destinataire_utilisateur_mini.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One recipient line of a notification, with its delivery status.
struct DestinataireNotificationItem
{
    qint64 id = 0;
    std::optional<QString> categorie;     // "parent", "personnel"
    std::optional<QString> statutLigne;   // "en_attente", "envoye", "erreur", "ignore"
    std::optional<QString> erreurMessage; // the delivery error
    std::optional<DestinataireUtilisateurMini> utilisateur;

    static DestinataireNotificationItem fromMap(const QVariantMap &map);
    static DestinataireNotificationItem fromJson(const QJsonObject &json);
};

} // namespace app
