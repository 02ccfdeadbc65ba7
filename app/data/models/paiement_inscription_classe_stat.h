#pragma once

#include <QJsonObject>
#include <QVariantMap>

namespace app::paiement_inscription {

// Number and total of the registration-fee payments of one class.
struct ClasseStat
{
    qint64 count = 0;
    double amount = 0;

    static ClasseStat fromMap(const QVariantMap &map);
    static ClasseStat fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    bool operator==(const ClasseStat &) const = default;
};

} // namespace app::paiement_inscription
