/*
 * Reads a bonus type from a map, directly or after conversion from JSON.
 */
#include "app/data/models/salaire_personnel_type_prime.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

SalairePersonnelTypePrime SalairePersonnelTypePrime::fromMap(const QVariantMap &map)
{
    SalairePersonnelTypePrime r;
    // SalairePersonnelMeta::fromMap leaves out a type whose id is empty.
    r.id = textOr(at(map, QStringLiteral("id")));
    r.nom = textOr(at(map, QStringLiteral("nom")));
    return r;
}

SalairePersonnelTypePrime SalairePersonnelTypePrime::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
