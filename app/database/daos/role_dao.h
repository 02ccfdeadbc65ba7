#pragma once

#include "app/data/models/role.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The roles table. A role that arrives under a new id with a uuid the table
// already holds absorbs the older rows, with their grants and users.
class RoleDao : public SyncedDao<Role>
{
public:
    explicit RoleDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<void> insertOrUpdate(Role role, bool synced, bool fromServer = false) const;
    // Roles whose names differ only by case and blanks in one establishment
    // are listed once.
    QCoro::Task<QList<Role>> getAllRoles(bool allInstances = false,
                                         std::optional<qint64> instanceId = std::nullopt) const;
    QCoro::Task<std::optional<Role>> getRoleById(qint64 id) const { return byId(id, false); }
    QCoro::Task<std::optional<Role>> getRoleByIdIncludingDeleted(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<Role>> getUnsyncedRoles() const { return pending(false); }
    QCoro::Task<QList<Role>> getUnsyncedDeletedRoles() const { return pending(true); }
    QCoro::Task<qint64> countUnsyncedRoles() const { return m_table.countUnsynced(); }
    QCoro::Task<void> markAsSynced(qint64 id) const { return m_table.markAsSynced(id); }
    QCoro::Task<void> deleteRole(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> restoreRole(qint64 id, QString status) const { return m_table.restore(id, status); }
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<void> deleteRolePermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<std::optional<QString>> getRoleSyncStatus(qint64 id) const { return m_table.syncStatus(id); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }
    QCoro::Task<int> markDeletedExcept(QSet<qint64> serverIds, std::optional<qint64> instanceId) const
    {
        return m_table.markDeletedExcept(std::move(serverIds), instanceId);
    }
    QCoro::Task<qint64> backfillNullInstanceIds(qint64 instanceId) const;

    static Role fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Role &role, bool synced);
    static QList<Role> dedupeByNomInstance(const QList<Role> &roles);

private:
    QCoro::Task<void> absorbUuidDuplicates(qint64 incomingId, QString uuid) const;
};

} // namespace app
