#pragma once

#include <QJsonObject>
#include <QVariant>
#include <QVariantMap>

namespace app {

// The totals of a supplies-payment listing; all zero when the answer has
// no statistics object.
struct PaiementFraisFournitureStats
{
    qint64 totalCount = 0; // payments
    qint64 elevesCount = 0; // students who paid
    double totalAmount = 0;

    static PaiementFraisFournitureStats fromMap(const QVariantMap &map);
    // A value that is not an object gives the all-zero statistics.
    static PaiementFraisFournitureStats fromVariant(const QVariant &value);
    static PaiementFraisFournitureStats fromJson(const QJsonObject &json);
};

} // namespace app
