/*
 * Reads one plan instalment, from a map directly or from JSON by way of a map.
 */
#include "app/data/models/montant_tranche.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

MontantTranche MontantTranche::fromMap(const QVariantMap &map)
{
    // The values follow the declaration order of the two doubles; swapping those fields would
    // silently swap percentage and amount.
    return {average(at(map, QStringLiteral("pourcentage"))), average(at(map, QStringLiteral("montant")))};
}

MontantTranche MontantTranche::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
