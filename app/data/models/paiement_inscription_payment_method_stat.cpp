/*
 * Converts one payment count and amount between struct, map and JSON, the JSON forms going through
 * the map ones.
 */
#include "app/data/models/paiement_inscription_payment_method_stat.h"

#include "app/utils/json_reader.h"

namespace app::paiement_inscription {

using namespace app::json;

PaymentMethodStat PaymentMethodStat::fromMap(const QVariantMap &map)
{
    // Filled by position, so the order must follow the declaration: count, then amount.
    return {integerOr(at(map, QStringLiteral("count")), 0), average(at(map, QStringLiteral("amount")))};
}

PaymentMethodStat PaymentMethodStat::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap PaymentMethodStat::toMap() const
{
    return {{QStringLiteral("count"), qlonglong(count)}, {QStringLiteral("amount"), amount}};
}

QJsonObject PaymentMethodStat::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app::paiement_inscription
