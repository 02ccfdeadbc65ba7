#pragma once

#include "app/data/models/historique_journaux_comptable.h"

#include <QCoroFwd>
#include <QList>

#include <optional>

namespace app {

class AppDatabase;

// The read-only mirror of the accounting journal: pages read from the back
// end, kept for the offline journal screen. No pending state, no deletion.
class HistoriqueJournauxComptableDao
{
public:
    explicit HistoriqueJournauxComptableDao(AppDatabase &owner);

    // Always "synced"; the back end's copy replaces the stored one.
    QCoro::Task<void> insertOrUpdate(HistoriqueJournauxComptable item, std::optional<qint64> instanceId) const;

    struct Filter
    {
        std::optional<qint64> compteJournalierId;
        std::optional<QString> dateDebut;
        std::optional<QString> dateFin;
        std::optional<qint64> instanceId;
        std::optional<QString> search;
        std::optional<QString> typeOperation;
    };
    // Newest first; filters applied in memory on the establishment's journal.
    QCoro::Task<QList<HistoriqueJournauxComptable>> getAll(Filter filter) const;

    // What the totals and trends of the journal read of one movement.
    struct Line
    {
        qint64 id = 0;
        std::optional<QString> typeOperation;
        qint64 montant = 0;
        std::optional<QString> createdAt;
    };
    // The movements `getAll` gives for the same filter, without the search
    // (which needs the embedded account and user), read as lines only: no
    // embedded JSON is decoded, so a whole journal is read quickly.
    QCoro::Task<QList<Line>> lines(Filter filter) const;
    // The movements of these ids, in the order given (ids not stored are
    // left out).
    QCoro::Task<QList<HistoriqueJournauxComptable>> byIds(QList<qint64> ids) const;

    static HistoriqueJournauxComptable fromRow(const QVariantMap &row);
    static QVariantMap toRow(const HistoriqueJournauxComptable &item, std::optional<qint64> instanceId);

private:
    AppDatabase &m_owner;
};

} // namespace app
