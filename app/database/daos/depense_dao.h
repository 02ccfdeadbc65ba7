#pragma once

#include "app/data/models/depense_api_model.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The expenses (depenses), with the receipt that may exist only as a local
// file until it is uploaded.
class DepenseDao : public SyncedDao<DepenseApiModel>
{
public:
    explicit DepenseDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<void> insertOrUpdate(DepenseApiModel item, std::optional<qint64> instanceId, bool synced,
                                     bool fromServer = false,
                                     std::optional<QString> justificatifLocalPath = std::nullopt) const;
    // Also forgets the local receipt path: the file is on the back end now.
    QCoro::Task<void> markAsSynced(qint64 id) const;
    QCoro::Task<std::optional<QString>> getJustificatifLocalPath(qint64 id) const;
    QCoro::Task<QList<DepenseApiModel>> getAll(std::optional<QString> dateDebut, std::optional<QString> dateFin,
                                               std::optional<qint64> instanceId) const;
    QCoro::Task<std::optional<DepenseApiModel>> getById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<DepenseApiModel>> getByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<DepenseApiModel>> getUnsynced(std::optional<qint64> instanceId = std::nullopt) const
    {
        return pending(false, instanceId);
    }
    QCoro::Task<QList<DepenseApiModel>> getUnsyncedDeleted() const { return pending(true); }
    QCoro::Task<void> softDelete(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> restore(qint64 id, QString syncStatus) const { return m_table.restore(id, syncStatus); }
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<void> deletePermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }

    static DepenseApiModel fromRow(const QVariantMap &row);
    static QVariantMap toRow(const DepenseApiModel &item, std::optional<qint64> instanceId, bool synced);
};

} // namespace app
