#pragma once

#include "app/data/models/historique_journaux_comptable.h"

class QWidget;

namespace app {

class WindowOverlay;

// The detail of one journal movement in a sheet rising from the bottom
// (dragged down, tapped outside or Back: closed): its kind, amount, date,
// account, number, account type, payment means and user, each row shown
// only when it has a value.
class HistoriqueJournalDetailSheet
{
public:
    static WindowOverlay *open(QWidget *window, const HistoriqueJournauxComptable &entry);
};

} // namespace app
