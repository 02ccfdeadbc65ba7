/*
 * Converts one class's tuition totals to and from a variant map; the JSON pair goes through that
 * same map, so the three keys are spelled in fromMap() and toMap() alone.
 */
#include "app/data/models/payments_by_class.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

PaymentsByClass PaymentsByClass::fromMap(const QVariantMap &map)
{
    PaymentsByClass p;
    p.className = textOr(at(map, QStringLiteral("class_name")));
    p.paid = count(at(map, QStringLiteral("paid")));
    p.unpaid = count(at(map, QStringLiteral("unpaid")));
    return p;
}

PaymentsByClass PaymentsByClass::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap PaymentsByClass::toMap() const
{
    // The cast names the 64-bit type that QVariant is to hold.
    return {{QStringLiteral("class_name"), className},
            {QStringLiteral("paid"), qlonglong(paid)},
            {QStringLiteral("unpaid"), qlonglong(unpaid)}};
}

QJsonObject PaymentsByClass::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
