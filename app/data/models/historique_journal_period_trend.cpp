/*
 * Reads one trend bucket; it has no writing side.
 */
#include "app/data/models/historique_journal_period_trend.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;

HistoriqueJournalPeriodTrend HistoriqueJournalPeriodTrend::fromMap(const QVariantMap &map)
{
    // The values fill label, entrees and sorties by position, so this order must follow the field
    // declarations. An amount without a reading becomes 0.
    return {textOr(at(map, QStringLiteral("label"))), wholeFrancs(at(map, QStringLiteral("entrees"))).value_or(0),
            wholeFrancs(at(map, QStringLiteral("sorties"))).value_or(0)};
}

HistoriqueJournalPeriodTrend HistoriqueJournalPeriodTrend::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
