/*
 * Holds tuition totals with their breakdown by month and by class, filled from JSON.
 */
#pragma once

#include "app/data/models/scolarite_classe_stat.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The statistics that come with a page of tuition accounts.
struct ScolariteStats
{
    std::optional<double> totalInvoiced;
    std::optional<double> totalPaid;
    std::optional<double> totalRemaining;
    std::optional<double> totalReduction;
    std::optional<double> paidPercentage;
    // None means the key was missing or held no object; an empty map means the object had no
    // entries.
    std::optional<QMap<QString, double>> monthlyTrends;
    std::optional<QMap<QString, scolarite::ClasseStat>> classeStats;

    static ScolariteStats fromMap(const QVariantMap &map);
    static ScolariteStats fromJson(const QJsonObject &json);
};

} // namespace app
