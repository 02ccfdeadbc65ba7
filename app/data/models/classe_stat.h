#pragma once

#include <QJsonObject>
#include <QVariantMap>

namespace app {

// Count and amount of one class in the registration-payment statistics.
struct ClasseStat
{
    qint64 count = 0;
    double amount = 0.0;

    static ClasseStat fromMap(const QVariantMap &map);
    static ClasseStat fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
