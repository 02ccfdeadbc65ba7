#pragma once

#include "app/data/models/historique_journaux_stats.h"
#include "app/database/daos/historique_journaux_comptable_dao.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace app {

// The totals and trend buckets of a filtered journal, worked out here when
// the back end cannot give them. A movement is money in only when its type
// is "entree" in any case ("entrée" counts as money out). The buckets follow
// the range: one day (or an end before the start) gives 24 hours, 2 to 31
// days one bucket a day, longer ranges one a month; without dates, the
// twelve months ending with the current one.
class HistoriqueJournalStatsCalculator
{
public:
    using Line = HistoriqueJournauxComptableDao::Line;

    static HistoriqueJournauxStats compute(const QList<Line> &lines, const std::optional<QString> &dateDebut,
                                           const std::optional<QString> &dateFin, QDate today);
    static QList<HistoriqueJournalPeriodTrend> periodTrends(const QList<Line> &lines,
                                                           const std::optional<QString> &dateDebut,
                                                           const std::optional<QString> &dateFin, QDate today);
    static bool isEntree(const std::optional<QString> &typeOperation);
};

} // namespace app
