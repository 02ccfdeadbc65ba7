#pragma once

#include "app/data/models/destinataire_notification_item.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One sent notification with its recipients.
struct EnvoiNotificationDetail
{
    qint64 id = 0;
    std::optional<QString> object;
    std::optional<QString> message;
    std::optional<QString> status;
    std::optional<QString> type;
    std::optional<QString> createdAt; // as the back end wrote it
    QList<DestinataireNotificationItem> destinataires;

    static EnvoiNotificationDetail fromMap(const QVariantMap &map);
    static EnvoiNotificationDetail fromJson(const QJsonObject &json);
};

} // namespace app
