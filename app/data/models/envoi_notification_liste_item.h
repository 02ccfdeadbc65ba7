#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One line of the list of sent staff notifications.
struct EnvoiNotificationListeItem
{
    qint64 id = 0;
    std::optional<QString> object; // subject line
    std::optional<QString> status; // "en_cours", "termine", "erreur_partielle", "non_envoye"
    std::optional<QString> type;   // "email", "sms"
    qint64 destinatairesCount = 0;
    std::optional<QString> createdAt; // as the back end wrote it

    static EnvoiNotificationListeItem fromMap(const QVariantMap &map);
    static EnvoiNotificationListeItem fromJson(const QJsonObject &json);
};

} // namespace app
