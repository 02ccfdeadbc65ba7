/*
 * Converts the id and name of a payment's class from and to maps, with JSON passing through the
 * same map functions.
 */
#include "app/data/models/paiement_inscription_classe_info.h"

#include "app/utils/json_reader.h"

namespace app::paiement_inscription {

using namespace app::json;

ClasseInfo ClasseInfo::fromMap(const QVariantMap &map)
{
    ClasseInfo r;
    r.id = integerOrText(at(map, QStringLiteral("id")));
    r.nom = plainText(at(map, QStringLiteral("nom")), "nom");
    return r;
}

ClasseInfo ClasseInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

// Both keys are written even when a field is empty, and they must match the names fromMap reads.
QVariantMap ClasseInfo::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)}, {QStringLiteral("nom"), orNull(nom)}};
}

QJsonObject ClasseInfo::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app::paiement_inscription
