#pragma once

#include "app/data/models/banque.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The banks (banques).
class BanqueDao : public SyncedDao<Banque>
{
public:
    explicit BanqueDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<void> insertOrUpdate(Banque record, bool synced, bool fromServer = false) const;
    QCoro::Task<QList<Banque>> getAllBanques(std::optional<qint64> instanceId) const { return ofInstance(instanceId); }
    QCoro::Task<std::optional<Banque>> getBanqueById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<Banque>> getBanqueByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<Banque>> getUnsyncedBanques() const { return pending(false); }
    QCoro::Task<QList<Banque>> getUnsyncedDeletedBanques() const { return pending(true); }
    QCoro::Task<void> deleteBanque(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> deleteBanquePermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }

    static Banque fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Banque &record, bool synced);
};

} // namespace app
