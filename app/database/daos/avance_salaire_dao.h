#pragma once

#include "app/data/models/avance_salaire_item.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The salary advances (avances_salaire).
class AvanceSalaireDao : public SyncedDao<AvanceSalaireItem>
{
public:
    explicit AvanceSalaireDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<void> insertOrUpdate(AvanceSalaireItem item, std::optional<qint64> instanceId, bool synced,
                                     bool fromServer = false) const;
    QCoro::Task<QList<AvanceSalaireItem>> getAll(std::optional<qint64> instanceId, std::optional<QString> search,
                                                 std::optional<QString> statut,
                                                 std::optional<qint64> utilisateurId) const;
    QCoro::Task<std::optional<AvanceSalaireItem>> getById(qint64 id) const { return byId(id, false); }
    QCoro::Task<QList<AvanceSalaireItem>> getUnsynced() const { return pending(false); }
    QCoro::Task<QList<AvanceSalaireItem>> getUnsyncedDeleted() const { return pending(true); }
    QCoro::Task<void> softDelete(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> restore(qint64 id, QString syncStatus) const { return m_table.restore(id, syncStatus); }
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<void> deletePermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }
    QCoro::Task<std::optional<QString>> getSyncStatus(qint64 id) const { return m_table.syncStatus(id); }

    static AvanceSalaireItem fromRow(const QVariantMap &row);
    static QVariantMap toRow(const AvanceSalaireItem &item, std::optional<qint64> instanceId, bool synced);
};

} // namespace app
