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
    // The same write on a connection the caller holds, without suspending.
    void insertOrUpdateOn(SqliteConnection &db, Role role, bool synced, bool fromServer = false) const;
    // What a user object tells of its role: its id, name and establishment,
    // on a held connection. A stored role keeps its other columns (uuid,
    // admin flag) and its local changes; an unknown one is added, synced.
    void noteRoleNameOn(SqliteConnection &db, qint64 id, const QString &nom, std::optional<qint64> instanceId) const;
    // Roles whose names differ only by case and blanks in one establishment
    // are listed once.
    QCoro::Task<QList<Role>> getAllRoles(bool allInstances = false,
                                         std::optional<qint64> instanceId = std::nullopt) const;
    QCoro::Task<qint64> backfillNullInstanceIds(qint64 instanceId) const;

    static Role fromRow(const QVariantMap &row);
    static QVariantMap toRow(const Role &role, bool synced);
    static QList<Role> dedupeByNomInstance(const QList<Role> &roles);

private:
    void absorbUuidDuplicatesOn(SqliteConnection &db, qint64 incomingId, const QString &uuid) const;
};

} // namespace app
