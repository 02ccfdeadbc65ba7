#pragma once

#include "app/data/models/petite_caise_api_model.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The petty-cash funding entries (petites_caisses).
class PetiteCaiseDao : public SyncedDao<PetiteCaiseApiModel>
{
public:
    explicit PetiteCaiseDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<void> insertOrUpdate(PetiteCaiseApiModel item, std::optional<qint64> instanceId, bool synced,
                                     bool fromServer = false) const;
    QCoro::Task<void> markAsSynced(qint64 id) const { return m_table.markAsSynced(id); }
    QCoro::Task<QList<PetiteCaiseApiModel>> getAll(std::optional<QString> dateDebut, std::optional<QString> dateFin,
                                                   std::optional<qint64> instanceId) const;
    QCoro::Task<std::optional<PetiteCaiseApiModel>> getById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<PetiteCaiseApiModel>> getByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<PetiteCaiseApiModel>> getUnsynced(std::optional<qint64> instanceId = std::nullopt) const
    {
        return pending(false, instanceId);
    }
    QCoro::Task<QList<PetiteCaiseApiModel>> getUnsyncedDeleted() const { return pending(true); }
    QCoro::Task<void> softDelete(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<void> deletePermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }

    static PetiteCaiseApiModel fromRow(const QVariantMap &row);
    static QVariantMap toRow(const PetiteCaiseApiModel &item, std::optional<qint64> instanceId, bool synced);
};

} // namespace app
