/*
 * Reads the figures of one class from a map, where a missing key gives 0 and an unreadable value
 * gives none; JSON objects are converted to a map first.
 */
#include "app/data/models/scolarite_classe_stat.h"

#include "app/utils/json_reader.h"

namespace app::scolarite {

using namespace app::json;

ClasseStat ClasseStat::fromMap(const QVariantMap &map)
{
    ClasseStat s;
    s.paid = decimalNoneAs(at(map, QStringLiteral("paid")), 0.0);
    s.total = decimalNoneAs(at(map, QStringLiteral("total")), 0.0);
    s.collectionRate = decimalNoneAs(at(map, QStringLiteral("collection_rate")), 0.0);
    return s;
}

ClasseStat ClasseStat::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app::scolarite
