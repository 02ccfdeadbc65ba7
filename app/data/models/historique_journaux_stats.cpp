/*
 * Builds the journal's totals and its list of trend buckets, falling back to zeros and an empty
 * list so that callers need no presence checks.
 */
#include "app/data/models/historique_journaux_stats.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;

HistoriqueJournauxStats HistoriqueJournauxStats::fromMap(const QVariantMap &map)
{
    HistoriqueJournauxStats s;
    s.periodTrends = nestedList<HistoriqueJournalPeriodTrend>(map, "periodTrends")
                         .value_or(QList<HistoriqueJournalPeriodTrend>());
    s.totalOperations = wholeNumber(at(map, QStringLiteral("totalOperations"))).value_or(0);
    s.totalEntrees = wholeFrancs(at(map, QStringLiteral("totalEntrees"))).value_or(0);
    s.totalSorties = wholeFrancs(at(map, QStringLiteral("totalSorties"))).value_or(0);
    // The balance is not derived from the two totals: with 500 in, 200 out and no "soldeNet", it
    // is 0 and not 300.
    s.soldeNet = wholeFrancs(at(map, QStringLiteral("soldeNet"))).value_or(0);
    return s;
}

HistoriqueJournauxStats HistoriqueJournauxStats::fromVariant(const QVariant &value)
{
    if (const auto map = object(value))
        return fromMap(*map);
    return {};
}

HistoriqueJournauxStats HistoriqueJournauxStats::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
