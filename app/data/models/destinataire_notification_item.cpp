/*
 * Reads one recipient line of a notification, one way only; the JSON form is turned into a map
 * first.
 */
#include "app/data/models/destinataire_notification_item.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

DestinataireNotificationItem DestinataireNotificationItem::fromMap(const QVariantMap &map)
{
    DestinataireNotificationItem d;
    d.id = integerOr(at(map, QStringLiteral("id")), 0);
    d.categorie = text(at(map, QStringLiteral("categorie")));
    d.statutLigne = text(at(map, QStringLiteral("statut_ligne")));
    d.erreurMessage = text(at(map, QStringLiteral("erreur_message")));
    // The recipient is read only from an object; with anything else utilisateur stays absent and
    // the line keeps its category, status and error.
    if (const auto u = object(at(map, QStringLiteral("utilisateur"))))
        d.utilisateur = DestinataireUtilisateurMini::fromMap(*u);
    return d;
}

DestinataireNotificationItem DestinataireNotificationItem::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
