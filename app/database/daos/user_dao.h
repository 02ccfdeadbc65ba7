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

    QCoro::Task<bool> insertOrUpdate(User user, bool synced, bool fromServer = false) const;
    // The same write on a connection the caller holds, without suspending
    // (inside a UnitOfWork, or the id swap after a creation). False when the
    // conflict rule kept the local row.
    bool insertOrUpdateOn(SqliteConnection &db, const User &user, bool synced, bool fromServer = false) const;
    // An edit gave the user's class (group) list: it goes out with the next
    // update. A synced write clears both marks.
    void markAssignmentsPendingOn(SqliteConnection &db, qint64 id, bool classes, bool groupes) const;
    // Soft-deleted users are returned too.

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
