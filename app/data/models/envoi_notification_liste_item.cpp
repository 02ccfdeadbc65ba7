/*
 * Builds one row of the notification list from a back-end record, with JSON input going through
 * the same map reader.
 */
#include "app/data/models/envoi_notification_liste_item.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

EnvoiNotificationListeItem EnvoiNotificationListeItem::fromMap(const QVariantMap &map)
{
    EnvoiNotificationListeItem i;
    i.id = integerOr(at(map, QStringLiteral("id")), 0);
    i.object = text(at(map, QStringLiteral("object")));
    i.status = text(at(map, QStringLiteral("status")));
    i.type = text(at(map, QStringLiteral("type")));
    // Taken from the record as a ready-made number, since no recipients are read here to count.
    i.destinatairesCount = integerOr(at(map, QStringLiteral("destinataires_count")), 0);
    i.createdAt = text(at(map, QStringLiteral("created_at")));
    return i;
}

EnvoiNotificationListeItem EnvoiNotificationListeItem::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
