#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace app {

// One bucket of the journal's trend chart (an hour, a day or a month).
struct HistoriqueJournalPeriodTrend
{
    QString label;
    qint64 entrees = 0;
    qint64 sorties = 0;

    static HistoriqueJournalPeriodTrend fromMap(const QVariantMap &map);
    static HistoriqueJournalPeriodTrend fromJson(const QJsonObject &json);

    bool operator==(const HistoriqueJournalPeriodTrend &) const = default;
};

} // namespace app
