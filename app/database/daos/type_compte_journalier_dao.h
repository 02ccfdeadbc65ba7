#pragma once

#include "app/data/models/type_compte_journalier.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The daily-account types (types_compte_journalier). The uuid is written
// as the record holds it, also when that clears the stored one.
class TypeCompteJournalierDao : public SyncedDao<TypeCompteJournalier>
{
public:
    explicit TypeCompteJournalierDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<void> insertOrUpdate(TypeCompteJournalier record, bool synced, bool fromServer = false) const;
    QCoro::Task<QList<TypeCompteJournalier>> getAll(std::optional<qint64> instanceId) const { return ofInstance(instanceId); }
    QCoro::Task<std::optional<TypeCompteJournalier>> getById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<TypeCompteJournalier>> getByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<TypeCompteJournalier>> getUnsynced() const { return pending(false); }
    QCoro::Task<QList<TypeCompteJournalier>> getUnsyncedDeleted() const { return pending(true); }
    QCoro::Task<void> softDelete(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> deletePermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }

    static TypeCompteJournalier fromRow(const QVariantMap &row);
    static QVariantMap toRow(const TypeCompteJournalier &record, bool synced);
};

} // namespace app
