/*
 * Reads one bonus line from a map, or from JSON by way of the same map reader.
 */
#include "app/data/models/salaire_personnel_prime_line.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

SalairePersonnelPrimeLine SalairePersonnelPrimeLine::fromMap(const QVariantMap &map)
{
    SalairePersonnelPrimeLine r;
    r.typePrimeId = text(at(map, QStringLiteral("type_prime_id")));
    r.nom = text(at(map, QStringLiteral("nom")));
    // The amount stays text, like the figures of the sheet that holds this line.
    r.montant = text(at(map, QStringLiteral("montant")));
    return r;
}

SalairePersonnelPrimeLine SalairePersonnelPrimeLine::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
