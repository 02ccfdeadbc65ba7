#pragma once

#include "app/data/models/type_prime.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The bonus types (types_prime).
class TypePrimeDao : public SyncedDao<TypePrime>
{
public:
    explicit TypePrimeDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<void> insertOrUpdate(TypePrime record, bool synced, bool fromServer = false) const;
    QCoro::Task<QList<TypePrime>> getAll(std::optional<qint64> instanceId) const { return ofInstance(instanceId); }
    QCoro::Task<std::optional<TypePrime>> getById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<TypePrime>> getByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<TypePrime>> getUnsynced() const { return pending(false); }
    QCoro::Task<QList<TypePrime>> getUnsyncedDeleted() const { return pending(true); }
    QCoro::Task<void> softDelete(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> deletePermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }
    QCoro::Task<void> restore(qint64 id, QString status) const { return m_table.restore(id, status); }
    QCoro::Task<std::optional<QString>> getSyncStatus(qint64 id) const { return m_table.syncStatus(id); }

    static TypePrime fromRow(const QVariantMap &row);
    static QVariantMap toRow(const TypePrime &record, bool synced);
};

} // namespace app
