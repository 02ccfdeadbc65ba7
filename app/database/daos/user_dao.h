#pragma once

#include "app/data/models/user.h"
#include "app/database/daos/synced_dao.h"

namespace app {

// The users table. No password or token is ever stored. A write updates the
// user's own row or inserts a new one; it never replaces another user that
// shares a unique value (uuid, e-mail or telephone of an establishment).
class UserDao : public SyncedDao<User>
{
public:
    explicit UserDao(AppDatabase &owner);
    static const SyncedTableConfig &tableConfig();

    QCoro::Task<void> insertOrUpdate(User user, bool synced, bool fromServer = false) const;
    QCoro::Task<void> markAsSynced(qint64 id) const { return m_table.markAsSynced(id); }
    QCoro::Task<QList<User>> getUnsyncedUsers() const { return pending(false); }
    QCoro::Task<QList<User>> getUnsyncedDeletedUsers() const { return pending(true); }
    QCoro::Task<void> deleteUser(qint64 id) const { return m_table.softDelete(id); }
    QCoro::Task<void> restoreUser(qint64 id, QString status) const { return m_table.restore(id, status); }
    QCoro::Task<void> markDeletedAndSynced(qint64 id) const { return m_table.markDeletedAndSynced(id); }
    QCoro::Task<void> deleteUserPermanently(qint64 id) const { return m_table.deletePermanently(id); }
    QCoro::Task<std::optional<QString>> getUserSyncStatus(qint64 id) const { return m_table.syncStatus(id); }
    // Soft-deleted users are returned too.
    QCoro::Task<std::optional<User>> getUserById(qint64 id) const { return byId(id, true); }
    QCoro::Task<QList<User>> getAllUsers(qint64 instanceId) const { return ofInstance(instanceId); }
    QCoro::Task<bool> isLocalOnlyRecord(qint64 id) const { return m_table.isLocalOnly(id); }
    QCoro::Task<int> markDeletedExcept(QSet<qint64> serverIds, std::optional<qint64> instanceId) const
    {
        return m_table.markDeletedExcept(std::move(serverIds), instanceId);
    }
    QCoro::Task<qint64> countUnsyncedUsers() const { return m_table.countUnsynced(); }

    QCoro::Task<std::optional<User>> getUserByEmail(QString email, std::optional<qint64> excludeId,
                                                    qint64 instanceId) const;
    QCoro::Task<bool> emailExistsInInstance(QString email, std::optional<qint64> excludeId, qint64 instanceId) const;
    // Matches on the last nine digits; a user with role 5 comes first.
    QCoro::Task<std::optional<User>> findByTelephone(QString telephone, std::optional<qint64> instanceId) const;
    QCoro::Task<bool> telephoneExistsInInstance(QString telephone, std::optional<qint64> excludeId,
                                                qint64 instanceId) const;

    struct PageQuery
    {
        bool allInstances = false;
        std::optional<qint64> instanceId;
        int page = 1;
        int pageSize = 20;
        std::optional<QList<qint64>> roleIds;
        std::optional<QString> search;
        // "Supprimer", "Desactive", "Valide", "En attente"; anything else: live users.
        std::optional<QString> statusFilter;
    };
    QCoro::Task<PageResult<User>> queryUsersPage(PageQuery query) const;

    static User fromRow(const QVariantMap &row);
    static QVariantMap toRow(const User &user, bool synced);
};

} // namespace app
