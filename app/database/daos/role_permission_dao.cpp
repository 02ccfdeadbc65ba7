/*
 * Keeps the permission keys of each role as rows whose sync_status says whether a grant is
 * settled, waiting to be sent or waiting to be withdrawn. Writes find the stored row by role and
 * key before they touch it, so a repeated grant updates that row instead of adding one. A
 * withdrawal made here stays in the table as a waiting row if the back end may know the grant. A
 * list from the server is merged around the waiting rows, which keep their state.
 */
#include "app/database/daos/role_permission_dao.h"

#include "app/utils/json_reader.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/data/instance_scope.h"

#include <stdexcept>

namespace app {

using namespace daovalues;

// The configuration is built on the first call and lives for the rest of the program, so the
// reference stays valid for the constructor and other callers.
const SyncedTableConfig &RolePermissionDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("role_permission");
        // Nothing names one of its rows but its id: a creation whose answer was
        // lost is sent again.
        c.createMatch.mayArriveTwice = true;
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        return c;
    }();
    return config;
}

RolePermissionDao::RolePermissionDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &RolePermissionDao::fromRow)
{
}

QVariantMap RolePermissionDao::toRow(const RolePermission &grant, bool synced)
{
    // A pending row starts with a null synced_at here; insertOrUpdate puts the earlier value back
    // when the row was confirmed before.
    QVariantMap map{
        {QStringLiteral("role_id"), orNull(grant.roleId)},
        {QStringLiteral("permission"), orNull(grant.permission)},
        {QStringLiteral("permission_id"), orNull(grant.permissionId)},
        {QStringLiteral("created_at"), isoOrNow(grant.createdAt)},
        {QStringLiteral("updated_at"), isoOrNow(grant.updatedAt)},
        {QStringLiteral("sync_status"), synced ? QStringLiteral("synced") : QStringLiteral("pending")},
        {QStringLiteral("synced_at"), synced ? QVariant(nowText()) : QVariant()},
    };
    // Without an id the column is left out altogether, so an insert does not name one.
    if (grant.id)
        map.insert(QStringLiteral("id"), *grant.id);
    return map;
}

// The sync columns have no place in the record, so methods that need them query the table
// themselves.
RolePermission RolePermissionDao::fromRow(const QVariantMap &row)
{
    RolePermission grant;
    grant.id = integerOrNone(row.value(QStringLiteral("id")));
    grant.roleId = integerOrNone(row.value(QStringLiteral("role_id")));
    grant.permission = textOrNone(row.value(QStringLiteral("permission")));
    grant.permissionId = integerOrNone(row.value(QStringLiteral("permission_id")));
    grant.createdAt = dateOrNone(row.value(QStringLiteral("created_at")));
    grant.updatedAt = dateOrNone(row.value(QStringLiteral("updated_at")));
    return grant;
}

// The pair of role and key decides which row is written, not the id the grant carries. With a
// stored row it updates in place, otherwise it inserts.
QCoro::Task<void> RolePermissionDao::insertOrUpdate(RolePermission grant, bool synced) const
{
    if (!grant.roleId)
        throw std::invalid_argument("role_permission: role_id requis");
    const auto existing = co_await getRolePermission(*grant.roleId, grant.permission.value_or(QString()));
    QVariantMap map = toRow(grant, synced);
    SqliteConnection *db = co_await m_table.connection();
    if (existing && existing->id) {
        // A local change must not lose the time of the last confirmation: markPendingDelete takes
        // a pending row with a null synced_at for one the back end never saw, and would drop it
        // without sending the withdrawal.
        if (!synced) {
            const QVariant syncedAt =
                db->queryValue(QStringLiteral("SELECT synced_at FROM role_permission WHERE id = ? LIMIT 1"),
                               {*existing->id});
            if (!syncedAt.isNull())
                map.insert(QStringLiteral("synced_at"), syncedAt);
        }
        // The stored row keeps its own id. If row 12 holds the key and the grant arrives with id
        // 40, row 12 is updated and stays 12.
        map.remove(QStringLiteral("id"));
        SyncedTable::updateRow(*db, QStringLiteral("role_permission"), map, *existing->id);
        co_return;
    }
    SyncedTable::insertRow(*db, QStringLiteral("role_permission"), map, QStringLiteral("INSERT OR REPLACE"));
}

// Rows waiting for deletion are returned too. That is how granting a withdrawn key again turns its
// row back to pending instead of adding a second one beside it.
QCoro::Task<std::optional<RolePermission>> RolePermissionDao::getRolePermission(qint64 roleId,
                                                                                QString permission) const
{
    SqliteConnection *db = co_await m_table.connection();
    const auto rows = db->query(
        QStringLiteral("SELECT * FROM role_permission WHERE role_id = ? AND permission = ? LIMIT 1"), {roleId, permission});
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return fromRow(rows.first());
}

// Leaves out withdrawals but keeps pending grants, so the list is what the role holds from the
// local point of view. A null status counts as synced; without IFNULL the comparison would be null
// and the row would vanish.
QCoro::Task<QList<RolePermission>> RolePermissionDao::getRolePermissions(qint64 roleId) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return records(db->query(QStringLiteral("SELECT * FROM role_permission WHERE role_id = ? AND "
                                               "IFNULL(sync_status, 'synced') != 'pending_delete'"),
                                {roleId}));
}

QCoro::Task<void> RolePermissionDao::repairNullSyncStatus() const
{
    // An error in this repair is swallowed so that the reading that follows still runs.
    try {
        SqliteConnection *db = co_await m_table.connection();
        db->execute(QStringLiteral(
            "UPDATE role_permission SET sync_status = 'synced' WHERE sync_status IS NULL OR sync_status = ''"));
    } catch (...) {
    }
}

QCoro::Task<QStringList> RolePermissionDao::getAssignedPermissionKeys(qint64 roleId) const
{
    co_await repairNullSyncStatus();
    QStringList keys;
    // Keys are compared after trimming: rows " a", "b" and "a" give a, b. Blank keys are skipped.
    for (const RolePermission &grant : co_await getRolePermissions(roleId)) {
        const QString key = grant.permission.value_or(QString()).trimmed();
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    co_return keys;
}

// Holds keys of waiting grants and of waiting withdrawals together; the set does not tell which is
// which.
QCoro::Task<QSet<QString>> RolePermissionDao::getPendingPermissionKeys(qint64 roleId) const
{
    SqliteConnection *db = co_await m_table.connection();
    QSet<QString> keys;
    for (const QVariantMap &row :
         db->query(QStringLiteral("SELECT permission FROM role_permission WHERE role_id = ? AND sync_status IN (?, ?)"),
                   {roleId, QStringLiteral("pending"), QStringLiteral("pending_delete")})) {
        const QString key = json::textForm(row.value(QStringLiteral("permission"))).trimmed();
        if (!key.isEmpty())
            keys.insert(key);
    }
    co_return keys;
}

QCoro::Task<qint64> RolePermissionDao::countUnsyncedForRole(qint64 roleId) const
{
    SqliteConnection *db = co_await m_table.connection();
    const QVariant count = db->queryValue(
        QStringLiteral("SELECT COUNT(*) AS c FROM role_permission WHERE role_id = ? AND sync_status IN (?, ?)"),
        {roleId, QStringLiteral("pending"), QStringLiteral("pending_delete")});
    co_return count.isNull() ? 0 : count.toLongLong();
}

// A grant is tied to an establishment through its role, hence the subquery on roles. Without an
// establishment the result is empty and the database is not asked.
QCoro::Task<QList<RolePermission>> RolePermissionDao::unsynced(bool deleted, std::optional<qint64> instanceId,
                                                               WaitingAuthor author) const
{
    if (!instanceId)
        co_return {};
    SqliteConnection *db = co_await m_table.connection();
    // The values follow the question marks in the text: status, establishment, then whatever the
    // author condition needs, so that condition is built last.
    QVariantList values{deleted ? QStringLiteral("pending_delete") : QStringLiteral("pending"), *instanceId};
    const QString byAuthor = author.andCondition(values);
    // Grants go in order of creation, withdrawals in order of updated_at, which markPendingDelete
    // sets to the moment of withdrawal.
    co_return records(db->query(
        QStringLiteral("SELECT * FROM role_permission WHERE sync_status = ? AND role_id IN "
                       "(SELECT id FROM roles WHERE instance_id = ?)%2 ORDER BY %1")
            .arg(deleted ? QStringLiteral("updated_at ASC") : QStringLiteral("created_at ASC"), byAuthor),
        values));
}

// Either removes the row at once or leaves it as a waiting withdrawal, depending on whether the
// grant was ever confirmed. An unknown grant is ignored.
QCoro::Task<void> RolePermissionDao::markPendingDelete(qint64 roleId, QString permission) const
{
    const auto grant = co_await getRolePermission(roleId, permission);
    if (!grant || !grant->id)
        co_return;
    SqliteConnection *db = co_await m_table.connection();
    const auto rows = db->query(QStringLiteral("SELECT sync_status, synced_at FROM role_permission WHERE id = ? LIMIT 1"),
                                {*grant->id});
    if (!rows.isEmpty()) {
        // Both conditions are needed. A pending row with a synced_at was confirmed before and then
        // changed locally, so its withdrawal still has to be sent.
        const QString status = json::textForm(rows.first().value(QStringLiteral("sync_status")));
        if ((status.isEmpty() || status == QLatin1String("pending")) &&
            rows.first().value(QStringLiteral("synced_at")).isNull()) {
            // Never reached the back end: nothing to withdraw there.
            db->execute(QStringLiteral("DELETE FROM role_permission WHERE id = ?"), {*grant->id});
            co_return;
        }
    }
    db->execute(QStringLiteral("UPDATE role_permission SET sync_status = 'pending_delete', updated_at = ? WHERE id = ?"),
                {nowText(), *grant->id});
}

// Removes the row whatever its status, leaving nothing to send. The key must match exactly, as it
// is not trimmed here.
QCoro::Task<void> RolePermissionDao::deleteRolePermission(qint64 roleId, QString permission) const
{
    SqliteConnection *db = co_await m_table.connection();
    db->execute(QStringLiteral("DELETE FROM role_permission WHERE role_id = ? AND permission = ?"), {roleId, permission});
}

// Moves grants of every status to the new role id and leaves sync_status alone, so waiting rows
// still wait. Equal ids return early, which spares updated_at.
QCoro::Task<void> RolePermissionDao::remapRoleId(qint64 oldRoleId, qint64 newRoleId) const
{
    if (oldRoleId == newRoleId)
        co_return;
    SqliteConnection *db = co_await m_table.connection();
    db->execute(QStringLiteral("UPDATE role_permission SET role_id = ?, updated_at = ? WHERE role_id = ?"),
                {newRoleId, nowText(), oldRoleId});
}

// Merges the server's keys into the role. With a, b from the server and stored rows a synced, b
// pending_delete, c synced and d pending, c is deleted, a is refreshed, and b and d stay as they
// are.
QCoro::Task<void> RolePermissionDao::replaceSyncedAssignments(qint64 roleId, QStringList keys) const
{
    QStringList serverKeys;
    for (const QString &key : keys) {
        const QString trimmed = key.trimmed();
        if (!trimmed.isEmpty() && !serverKeys.contains(trimmed))
            serverKeys.append(trimmed);
    }
    SqliteConnection *db = co_await m_table.connection();
    QSet<QString> pendingKeys;
    for (const QVariantMap &row : db->query(QStringLiteral("SELECT * FROM role_permission WHERE role_id = ?"), {roleId})) {
        const QVariant rawStatus = row.value(QStringLiteral("sync_status"));
        const QString status = rawStatus.isNull() ? QStringLiteral("synced") : json::textForm(rawStatus);
        const QString key = json::textForm(row.value(QStringLiteral("permission"))).trimmed();
        // Waiting rows are never deleted here, even when the server does not list their key.
        if (status == QLatin1String("pending") || status == QLatin1String("pending_delete")) {
            if (!key.isEmpty())
                pendingKeys.insert(key);
        } else if (!key.isEmpty() && !serverKeys.contains(key)) {
            db->execute(QStringLiteral("DELETE FROM role_permission WHERE id = ?"), {row.value(QStringLiteral("id"))});
        }
    }
    for (const QString &key : serverKeys) {
        // Writing this key as synced would overwrite a waiting withdrawal and the user's change
        // would never be sent.
        if (pendingKeys.contains(key))
            continue;
        RolePermission grant;
        grant.roleId = roleId;
        grant.permission = key;
        // The list brings keys only, so both dates take the current time, also on a row already
        // stored.
        grant.createdAt = PreciseDateTime::now();
        grant.updatedAt = grant.createdAt;
        co_await insertOrUpdate(grant, true);
    }
}

} // namespace app
