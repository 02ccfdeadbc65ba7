#pragma once

#include "app/data/models/frais_fourniture.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The supplies fees (frais_fournitures).
class FraisFournitureDao : public SyncedDao<FraisFourniture>
{
public:
    explicit FraisFournitureDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // Writes the whole row; a local edit keeps the stored synced_at so that
    // a row the back end knows is pushed as an update.
    QCoro::Task<void> insertOrUpdate(FraisFourniture item, bool synced, bool fromServer = false) const;
    QCoro::Task<std::optional<FraisFourniture>> getById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<FraisFourniture>> getByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<FraisFourniture>> getUnsynced() const { return pending(false); }
    QCoro::Task<QList<FraisFourniture>> getUnsyncedDeleted() const { return pending(true); }
    QCoro::Task<void> markAsSynced(qint64 id) const { return m_table.markAsSynced(id); }
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<void> softDelete(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> deletePermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }
    QCoro::Task<std::optional<QString>> getSyncStatus(qint64 id) const { return m_table.syncStatus(id); }
    // Ordered by name; `statut` none gives active and inactive fees.
    QCoro::Task<QList<FraisFourniture>> getAll(std::optional<qint64> anneeId, std::optional<qint64> instanceId,
                                               std::optional<bool> statut = std::nullopt) const;

    static FraisFourniture fromRow(const QVariantMap &row);
    static QVariantMap toRow(const FraisFourniture &item, bool synced);
};

} // namespace app
