#pragma once

#include "app/data/models/paiement_inscription_classe_stat.h"
#include "app/data/models/paiement_inscription_payment_method_stat.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The statistics of a page of registration-fee payments: totals and
// breakdowns by class, by payment means and by month.
struct PaiementInscriptionStats
{
    std::optional<double> totalAmount;
    std::optional<qint64> totalCount;
    std::optional<double> avgAmount;
    std::optional<double> totalRemaining;
    std::optional<QMap<QString, paiement_inscription::ClasseStat>> classeStats;
    std::optional<QMap<QString, paiement_inscription::PaymentMethodStat>> paymentMethods;
    std::optional<QMap<QString, double>> monthlyTrends;

    static PaiementInscriptionStats fromMap(const QVariantMap &map);
    static PaiementInscriptionStats fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
