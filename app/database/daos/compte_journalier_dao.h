#pragma once

#include "app/data/models/compte_journalier.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The daily accounts (comptes_journaliers).
class CompteJournalierDao : public SyncedDao<CompteJournalier>
{
public:
    explicit CompteJournalierDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // The record's own establishment is written; a record without a usable
    // id becomes a new row.
    QCoro::Task<void> insertOrUpdate(CompteJournalier item, bool synced, bool fromServer = false) const;
    QCoro::Task<QList<CompteJournalier>> getAll(std::optional<qint64> instanceId) const { return ofInstance(instanceId); }
    QCoro::Task<std::optional<CompteJournalier>> getById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<CompteJournalier>> getByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<CompteJournalier>> getUnsynced(std::optional<qint64> instanceId = std::nullopt) const
    {
        return pending(false, instanceId);
    }
    QCoro::Task<QList<CompteJournalier>> getUnsyncedDeleted() const { return pending(true); }
    QCoro::Task<void> softDelete(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<void> deletePermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }

    static CompteJournalier fromRow(const QVariantMap &row);
    static QVariantMap toRow(const CompteJournalier &item, bool synced);
};

} // namespace app
