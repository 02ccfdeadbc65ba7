#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace app {

// Tuition paid and unpaid of one class, in whole GNF.
struct PaymentsByClass
{
    QString className;
    qint64 paid = 0;
    qint64 unpaid = 0;

    static PaymentsByClass fromMap(const QVariantMap &map);
    static PaymentsByClass fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
