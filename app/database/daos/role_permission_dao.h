#pragma once

#include "app/data/models/role_permission.h"
#include "app/data/instance_scope.h"
#include "app/database/daos/synced_dao.h"

#include <QSet>
#include <QStringList>

namespace app {

// The permission keys granted to roles (role_permission). A grant is
// "pending" until confirmed, a withdrawal "pending_delete"; a refresh from
// the back end replaces only the synchronised grants.
class RolePermissionDao : public SyncedDao<RolePermission>
{
public:
    explicit RolePermissionDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    // Throws std::invalid_argument for a record without role id.
    QCoro::Task<void> insertOrUpdate(RolePermission grant, bool synced) const;
    QCoro::Task<std::optional<RolePermission>> getRolePermission(qint64 roleId, QString permission) const;
    QCoro::Task<QList<RolePermission>> getRolePermissions(qint64 roleId) const;
    // Keys in order of first occurrence.
    QCoro::Task<QStringList> getAssignedPermissionKeys(qint64 roleId) const;
    QCoro::Task<QSet<QString>> getPendingPermissionKeys(qint64 roleId) const;
    QCoro::Task<qint64> countUnsyncedForRole(qint64 roleId) const;
    // Grants and withdrawals waiting to be sent, of the roles of an
    // establishment (none: the session's); none without one.
    QCoro::Task<QList<RolePermission>> getUnsyncedRolePermissions() const
    {
        return unsynced(false, currentUserInstanceId());
    }
    QCoro::Task<QList<RolePermission>> getUnsyncedDeletedRolePermissions() const
    {
        return unsynced(true, currentUserInstanceId());
    }
    // The push list: of `author` only.
    QCoro::Task<QList<RolePermission>> unsyncedOf(bool withdrawals, std::optional<qint64> instanceId,
                                                  WaitingAuthor author) const
    {
        return unsynced(withdrawals, instanceId, author);
    }
    QCoro::Task<void> markPendingDelete(qint64 roleId, QString permission) const;
    QCoro::Task<void> deleteRolePermission(qint64 roleId, QString permission) const;
    QCoro::Task<void> remapRoleId(qint64 oldRoleId, qint64 newRoleId) const;
    QCoro::Task<void> replaceSyncedAssignments(qint64 roleId, QStringList keys) const;

    static RolePermission fromRow(const QVariantMap &row);
    static QVariantMap toRow(const RolePermission &grant, bool synced);

private:
    QCoro::Task<QList<RolePermission>> unsynced(bool deleted, std::optional<qint64> instanceId,
                                                WaitingAuthor author = WaitingAuthor::anyone()) const;
    QCoro::Task<void> repairNullSyncStatus() const;
};

} // namespace app
