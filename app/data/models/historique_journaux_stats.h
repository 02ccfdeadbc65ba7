#pragma once

#include "app/data/models/historique_journal_period_trend.h"

#include <QJsonObject>
#include <QList>
#include <QVariant>
#include <QVariantMap>

namespace app {

// The totals of the accounting journal and its trend buckets.
struct HistoriqueJournauxStats
{
    qint64 totalOperations = 0;
    qint64 totalEntrees = 0;
    qint64 totalSorties = 0;
    qint64 soldeNet = 0; // taken as sent
    QList<HistoriqueJournalPeriodTrend> periodTrends;

    static HistoriqueJournauxStats fromMap(const QVariantMap &map);
    // A value that is not an object gives all zeros and no bucket.
    static HistoriqueJournauxStats fromVariant(const QVariant &value);
    static HistoriqueJournauxStats fromJson(const QJsonObject &json);
};

} // namespace app
