/*
 * Reads the totals, the monthly trends and the figures of each class from one map. The two nested
 * maps are filled only when their key holds an object, and each class entry is handed on to
 * ClasseStat. There is no way back to JSON here.
 */
#include "app/data/models/scolarite_stats.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

ScolariteStats ScolariteStats::fromMap(const QVariantMap &map)
{
    ScolariteStats s;
    s.totalInvoiced = decimalNoneAs(at(map, QStringLiteral("totalInvoiced")), 0.0);
    s.totalPaid = decimalNoneAs(at(map, QStringLiteral("totalPaid")), 0.0);
    s.totalRemaining = decimalNoneAs(at(map, QStringLiteral("totalRemaining")), 0.0);
    s.totalReduction = decimalNoneAs(at(map, QStringLiteral("totalReduction")), 0.0);
    s.paidPercentage = decimalNoneAs(at(map, QStringLiteral("paidPercentage")), 0.0);
    if (const auto trends = object(at(map, QStringLiteral("monthlyTrends")))) {
        QMap<QString, double> out;
        for (auto it = trends->begin(); it != trends->end(); ++it)
            out.insert(it.key(), average(it.value()));
        s.monthlyTrends = out;
    }
    if (const auto classes = object(at(map, QStringLiteral("classeStats")))) {
        QMap<QString, scolarite::ClasseStat> out;
        for (auto it = classes->begin(); it != classes->end(); ++it) {
            const auto entry = object(it.value());
            // An entry that is not an object keeps its class name but has no figures: {"A": 5}
            // gives A with paid unset, while {"A": {}} gives A with paid 0.
            out.insert(it.key(), entry ? scolarite::ClasseStat::fromMap(*entry) : scolarite::ClasseStat{});
        }
        s.classeStats = out;
    }
    return s;
}

ScolariteStats ScolariteStats::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
