/*
 * Reads the three counts of the salary list, working out the last one when it is not sent.
 */
#include "app/data/models/salaire_personnel_stats.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

SalairePersonnelStats SalairePersonnelStats::fromMap(const QVariantMap &map)
{
    SalairePersonnelStats s;
    s.total = integerOr(at(map, QStringLiteral("total")), 0);
    s.configured = integerOr(at(map, QStringLiteral("configured")), 0);
    // Must follow the two reads above, since its fallback uses them: total 40 and configured 25
    // give 15.
    s.notConfigured = integerOr(at(map, QStringLiteral("not_configured")), s.total - s.configured);
    return s;
}

SalairePersonnelStats SalairePersonnelStats::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
