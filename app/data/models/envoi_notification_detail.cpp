/*
 * Builds one sent notification and its recipients from a back-end record; JSON input is first
 * turned into a variant map, so both entry points follow the same rules.
 */
#include "app/data/models/envoi_notification_detail.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

EnvoiNotificationDetail EnvoiNotificationDetail::fromMap(const QVariantMap &map)
{
    EnvoiNotificationDetail d;
    d.id = integerOr(at(map, QStringLiteral("id")), 0);
    d.object = text(at(map, QStringLiteral("object")));
    d.message = text(at(map, QStringLiteral("message")));
    d.status = text(at(map, QStringLiteral("status")));
    d.type = text(at(map, QStringLiteral("type")));
    d.createdAt = text(at(map, QStringLiteral("created_at")));
    if (const auto l = json::list(at(map, QStringLiteral("destinataires")))) {
        // An entry that is not an object is skipped, so destinataires can be shorter than the list
        // received.
        for (const QVariant &item : *l)
            if (const auto m = json::object(item))
                d.destinataires << DestinataireNotificationItem::fromMap(*m);
    }
    return d;
}

EnvoiNotificationDetail EnvoiNotificationDetail::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
