#pragma once

#include "app/data/models/groupe.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The groupes table: an existing row is updated in place and keeps its uuid
// when the record brings none.
class GroupeDao : public SyncedDao<Groupe>
{
public:
    // The orders the group lists offer; nothing else reaches ORDER BY.
    enum class Order { NomAsc, CreatedDesc };

    explicit GroupeDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<void> insertOrUpdate(Groupe groupe, bool synced, bool fromServer = false) const;
    QCoro::Task<void> markAsSynced(qint64 id) const { return m_table.markAsSynced(id); }
    QCoro::Task<QList<Groupe>> getUnsyncedGroupes() const { return pending(false); }
    QCoro::Task<QList<Groupe>> getUnsyncedDeletedGroupes() const { return pending(true); }
    QCoro::Task<void> deleteGroupe(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> restoreGroupe(qint64 id, QString status) const { return m_table.restore(id, status); }
    QCoro::Task<void> deleteGroupePermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<std::optional<QString>> getGroupeSyncStatus(qint64 id) const { return m_table.syncStatus(id); }
    QCoro::Task<std::optional<Groupe>> getGroupeById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<Groupe>> getGroupeByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<Groupe>> getGroupesByInstance(qint64 instanceId, Order order = Order::NomAsc) const;
    QCoro::Task<QList<Groupe>> getAllGroupes(std::optional<qint64> instanceId) const { return ofInstance(instanceId); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }
    QCoro::Task<PageResult<Groupe>> queryGroupesPage(qint64 instanceId, int page, int pageSize,
                                                     std::optional<QString> search, QString sortDirection,
                                                     QString sortField) const;

    static Groupe fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Groupe &groupe, bool synced);
};

} // namespace app
