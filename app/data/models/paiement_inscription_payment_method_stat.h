#pragma once

#include <QJsonObject>
#include <QVariantMap>

namespace app::paiement_inscription {

// Number and total of the registration-fee payments of one payment means.
struct PaymentMethodStat
{
    qint64 count = 0;
    double amount = 0;

    static PaymentMethodStat fromMap(const QVariantMap &map);
    static PaymentMethodStat fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    bool operator==(const PaymentMethodStat &) const = default;
};

} // namespace app::paiement_inscription
