/*
 * Converts the count and amount of one class to and from maps and JSON, with JSON passing through
 * the map form.
 */
#include "app/data/models/classe_stat.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

ClasseStat ClasseStat::fromMap(const QVariantMap &map)
{
    ClasseStat s;
    // A missing count or amount becomes zero, so the result cannot tell "no payments" from "not
    // supplied".
    s.count = integerOr(at(map, QStringLiteral("count")), 0);
    s.amount = decimalOr(at(map, QStringLiteral("amount")), 0.0);
    return s;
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

} // namespace app
