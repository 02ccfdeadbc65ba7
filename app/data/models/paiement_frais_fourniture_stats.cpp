/*
 * Reads the totals of a supplies-payment listing. JSON objects and variants holding an object are
 * both handed to the map reader, so the keys are named in one place.
 */
#include "app/data/models/paiement_frais_fourniture_stats.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

PaiementFraisFournitureStats PaiementFraisFournitureStats::fromMap(const QVariantMap &map)
{
    PaiementFraisFournitureStats s;
    s.totalCount = integerOr(at(map, QStringLiteral("total_count")), 0);
    s.elevesCount = integerOr(at(map, QStringLiteral("eleves_count")), 0);
    s.totalAmount = decimalOr(at(map, QStringLiteral("total_amount")), 0.0);
    return s;
}

PaiementFraisFournitureStats PaiementFraisFournitureStats::fromVariant(const QVariant &value)
{
    if (const auto map = object(value))
        return fromMap(*map);
    // The empty braces keep the member initialisers, which set the three totals to zero.
    return {};
}

PaiementFraisFournitureStats PaiementFraisFournitureStats::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
