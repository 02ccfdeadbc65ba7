/*
 * Converts one class's payment count and total from and to maps and JSON.
 */
#include "app/data/models/paiement_inscription_classe_stat.h"

#include "app/utils/json_reader.h"

namespace app::paiement_inscription {

using namespace app::json;

ClasseStat ClasseStat::fromMap(const QVariantMap &map)
{
    // The values follow the declaration order of the struct, count then amount; keep both in the
    // same order.
    return {integerOr(at(map, QStringLiteral("count")), 0), average(at(map, QStringLiteral("amount")))};
}

ClasseStat ClasseStat::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap ClasseStat::toMap() const
{
    return {{QStringLiteral("count"), qlonglong(count)}, {QStringLiteral("amount"), amount}};
}

QJsonObject ClasseStat::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app::paiement_inscription
