#pragma once

#include "app/data/models/historique_journaux_comptable.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// How the journal writes a movement.
class HistoriqueJournalDisplay
{
public:
    // "dd/MM/yyyy HH:mm" in local time; "-" when absent or empty; a text
    // that is not an ISO date as it is.
    static QString formatDate(const std::optional<QString> &createdAt);
    // Whole francs grouped by three, " GNF" after; a minus stays.
    static QString formatMontant(qint64 montant);
    // The named values a row of the journal shows.
    static QVariantMap rowOf(const HistoriqueJournauxComptable &entry);
};

} // namespace app
