/*
 * Reads and writes the expense statistics and makes copies with a new balance. The two amounts are
 * read strictly and can throw, and the JSON forms go through the map forms.
 */
#include "app/data/models/depense_stats.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;

DepenseStats DepenseStats::fromMap(const QVariantMap &map)
{
    DepenseStats s;
    // The balance is accepted under two keys, but the name passed along is "soldeDisponible" for
    // both, and toMap writes only that key.
    s.soldeDisponible = unspacedAmountStrict(firstOf(map, {"soldeDisponible", "totalRemaining"}), "soldeDisponible");
    // An absent total becomes 0, unlike the balance above, which stays absent.
    s.totalDepenses = unspacedAmountStrict(at(map, QStringLiteral("totalDepenses")), "totalDepenses").value_or(0.0);
    s.totalOperations = integer(at(map, QStringLiteral("totalOperations")));
    s.depensesThisMonth = integer(at(map, QStringLiteral("depensesThisMonth")));
    s.gerantsActifs = integer(at(map, QStringLiteral("gerantsActifs")));
    return s;
}

DepenseStats DepenseStats::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap DepenseStats::toMap() const
{
    return {
        {QStringLiteral("soldeDisponible"), orNull(soldeDisponible)},
        {QStringLiteral("totalDepenses"), totalDepenses},
        {QStringLiteral("totalOperations"), orNull(totalOperations)},
        {QStringLiteral("depensesThisMonth"), orNull(depensesThisMonth)},
        {QStringLiteral("gerantsActifs"), orNull(gerantsActifs)},
    };
}

QJsonObject DepenseStats::toJson() const
{
    return toJsonObject(toMap());
}

// Works on a copy and leaves this object and the other figures as they are. The argument is a
// plain double, so a balance can be set but not cleared.
DepenseStats DepenseStats::copyWith(double balance) const
{
    DepenseStats s = *this;
    s.soldeDisponible = balance;
    return s;
}

} // namespace app
