/*
 * Converts the id and name of a payment's group from and to maps, with JSON passing through the
 * same map functions.
 */
#include "app/data/models/paiement_inscription_groupe_info.h"

#include "app/utils/json_reader.h"

namespace app::paiement_inscription {

using namespace app::json;

GroupeInfo GroupeInfo::fromMap(const QVariantMap &map)
{
    GroupeInfo r;
    r.id = integerOrText(at(map, QStringLiteral("id")));
    r.nom = plainText(at(map, QStringLiteral("nom")), "nom");
    return r;
}

GroupeInfo GroupeInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

// An empty id or name still gets its key, so the map has the same two keys for each group.
QVariantMap GroupeInfo::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)}, {QStringLiteral("nom"), orNull(nom)}};
}

QJsonObject GroupeInfo::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app::paiement_inscription
