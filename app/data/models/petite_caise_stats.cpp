/*
 * Carries the petty-cash statistics between their JSON form and typed fields, with JSON passing
 * through the variant map in both directions. The amounts are read strictly and can abort the
 * conversion, while the two counts are optional.
 */
#include "app/data/models/petite_caise_stats.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;

PetiteCaiseStats PetiteCaiseStats::fromMap(const QVariantMap &map)
{
    PetiteCaiseStats s;
    s.totalRemaining = amountStrict(at(map, QStringLiteral("totalRemaining")), "totalRemaining");
    s.totalOperations = integer(at(map, QStringLiteral("totalOperations")));
    s.operationsThisMonth = integer(at(map, QStringLiteral("operationsThisMonth")));
    s.totalAmount = amountStrict(at(map, QStringLiteral("totalAmount")), "totalAmount");
    return s;
}

PetiteCaiseStats PetiteCaiseStats::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap PetiteCaiseStats::toMap() const
{
    // A missing count goes out as null, so it stays distinct from a real 0; the amounts have no
    // absent state and are written as numbers.
    return {
        {QStringLiteral("totalRemaining"), totalRemaining},
        {QStringLiteral("totalOperations"), orNull(totalOperations)},
        {QStringLiteral("operationsThisMonth"), orNull(operationsThisMonth)},
        {QStringLiteral("totalAmount"), totalAmount},
    };
}

QJsonObject PetiteCaiseStats::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
