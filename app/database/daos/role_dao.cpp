/*
 * Stores roles in the roles table and keeps a single row for a role that is known under two ids.
 * insertOrUpdateOn looks the role up by id and by uuid, lets unsent local changes win over a
 * server copy, fills gaps from the stored row, and has absorbUuidDuplicatesOn move grants and
 * users to the incoming id before it writes. noteRoleNameOn is the lighter path for a role of
 * which just the id, name and establishment are known. Listings pass through dedupeByNomInstance,
 * which hides repeated names without changing the table.
 */
#include "app/database/daos/role_dao.h"

#include "app/database/daos/dao_values.h"
#include "app/utils/sync_conflict_helper.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace app {

using namespace daovalues;

const SyncedTableConfig &RoleDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("roles");
        // Nothing names one of its rows but its id: a creation whose answer was
        // lost is sent again.
        c.createMatch.mayArriveTwice = true;
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        // Oldest first in both lists, but deletions are ordered by their last change instead of
        // their creation.
        c.pendingOrder = QStringLiteral("created_at ASC");
        c.pendingDeletedOrder = QStringLiteral("updated_at ASC");
        c.localOnly = SyncedTableConfig::LocalOnly::LocalUuidForPositiveId;
        c.reconcileSkipsNegativeIds = true;
        return c;
    }();
    return config;
}

RoleDao::RoleDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &RoleDao::fromRow)
{
}

QVariantMap RoleDao::toRow(const Role &role, bool synced)
{
    QVariantMap map = withSyncState({
        {QStringLiteral("uuid"), nonEmptyOrNull(role.uuid)},
        {QStringLiteral("nom"), role.nom},
        {QStringLiteral("is_admin"), role.isAdmin ? 1 : 0},
        {QStringLiteral("fondateur"), orNull(role.fondateur)},
        {QStringLiteral("instance_id"), orNull(role.instanceId)},
        {QStringLiteral("instance_nom"), orNull(role.instanceNom)},
        {QStringLiteral("created_at"), isoOrNow(role.createdAt)},
        {QStringLiteral("updated_at"), isoOrNow(role.updatedAt)},
    }, synced);
    // Left out when absent, so the update by uuid in insertOrUpdateOn leaves the id of the stored
    // row alone.
    if (role.id)
        map.insert(QStringLiteral("id"), *role.id);
    return map;
}

Role RoleDao::fromRow(const QVariantMap &row)
{
    Role role;
    role.id = truncatedInteger(row.value(QStringLiteral("id")));
    role.uuid = textOrNone(row.value(QStringLiteral("uuid")));
    role.nom = textOrNone(row.value(QStringLiteral("nom"))).value_or(QString());
    role.isAdmin = integerOrNone(row.value(QStringLiteral("is_admin"))) == 1;
    role.fondateur = truncatedInteger(row.value(QStringLiteral("fondateur")));
    role.instanceId = truncatedInteger(row.value(QStringLiteral("instance_id")));
    role.instanceNom = textOrNone(row.value(QStringLiteral("instance_nom")));
    role.createdAt = dateOrNone(row.value(QStringLiteral("created_at")));
    role.updatedAt = dateOrNone(row.value(QStringLiteral("updated_at")));
    return role;
}

QCoro::Task<void> RoleDao::insertOrUpdate(Role role, bool synced, bool fromServer) const
{
    SqliteConnection *db = co_await m_table.connection();
    insertOrUpdateOn(*db, std::move(role), synced, fromServer);
}

// The order of the steps matters: the refusal of a server copy comes before any write, the gaps
// are filled before the uuid is read from the map, and duplicates are absorbed before the role is
// written.
void RoleDao::insertOrUpdateOn(SqliteConnection &connection, Role role, bool synced, bool fromServer) const
{
    SqliteConnection *db = &connection;
    const QString uuidKey = role.uuid ? role.uuid->trimmed() : QString();
    const auto firstRow = [db](const QString &sql, const QVariant &value) -> std::optional<QVariantMap> {
        const auto rows = db->query(sql, {value});
        return rows.isEmpty() ? std::nullopt : std::optional<QVariantMap>(rows.first());
    };
    // The two lookups may find different rows: a role created here as -3 and answered by the
    // server as 12 has its uuid on row -3 while row 12 does not exist yet.
    std::optional<QVariantMap> idRow;
    if (role.id)
        idRow = firstRow(QStringLiteral("SELECT * FROM roles WHERE id = ? LIMIT 1"), *role.id);
    std::optional<QVariantMap> uuidRow;
    if (!uuidKey.isEmpty())
        uuidRow = firstRow(QStringLiteral("SELECT * FROM roles WHERE uuid = ? LIMIT 1"), uuidKey);
    // The id match takes precedence; the uuid match serves when no row has the id.
    const std::optional<QVariantMap> existing = idRow ? idRow : uuidRow;

    // Both rows are checked because absorbing duplicates would delete the one that holds the uuid,
    // and an unsent change on it would be lost with it.
    if (fromServer) {
        const QVariant serverDate = role.updatedAt ? QVariant::fromValue(*role.updatedAt) : QVariant();
        const auto keeps = [&serverDate](const std::optional<QVariantMap> &row) {
            return row && SyncConflictHelper::shouldKeepLocalPending(row->value(QStringLiteral("sync_status")),
                                                                     row->value(QStringLiteral("updated_at")),
                                                                     serverDate);
        };
        if (keeps(idRow))
            return;
        // The id comparison avoids testing one row twice. For a role without id it holds whenever
        // the stored row has one, so that row is checked here.
        if (uuidRow && truncatedInteger(uuidRow->value(QStringLiteral("id"))) != role.id && keeps(uuidRow))
            return;
    }

    QVariantMap map = toRow(role, synced);
    // Copies a column from the stored row when the new value is null; a column that is not in the
    // map counts as null too.
    const auto fillWhenNull = [&map, &existing](const char *column) {
        const QString key = QString::fromLatin1(column);
        if (map.value(key).isNull() && existing && !existing->value(key).isNull())
            map.insert(key, existing->value(key));
    };
    // A server copy that does not name its establishment must not erase the one already known.
    if (fromServer)
        fillWhenNull("instance_id");
    // Blank text counts as no name here, which fillWhenNull would let through since it tests for
    // null alone.
    if (map.value(QStringLiteral("instance_nom")).toString().trimmed().isEmpty() && existing &&
        !existing->value(QStringLiteral("instance_nom")).isNull())
        map.insert(QStringLiteral("instance_nom"), existing->value(QStringLiteral("instance_nom")));
    // A change not yet sent keeps the time of the last synchronisation, and a uuid or
    // establishment the caller left out is taken from the stored row.
    if (!synced && existing) {
        if (!existing->value(QStringLiteral("synced_at")).isNull())
            map.insert(QStringLiteral("synced_at"), existing->value(QStringLiteral("synced_at")));
        fillWhenNull("uuid");
        fillWhenNull("instance_id");
    }

    // Read from the map, not from `role`, because the uuid may just have been filled in from the
    // stored row.
    const QString mapUuid = map.value(QStringLiteral("uuid")).toString().trimmed();
    if (role.id && !mapUuid.isEmpty())
        absorbUuidDuplicatesOn(*db, *role.id, mapUuid);

    // Asked again instead of trusting idRow: absorbing a duplicate may just have created the row
    // with this id.
    if (role.id && firstRow(QStringLiteral("SELECT id FROM roles WHERE id = ? LIMIT 1"), *role.id)) {
        SyncedTable::updateRow(*db, QStringLiteral("roles"), map, *role.id);
    } else if (!role.id && uuidRow) {
        // No id: the row already holding the uuid is this role; keep its id
        // so that its grants and users stay attached.
        SyncedTable::updateRow(*db, QStringLiteral("roles"), map, uuidRow->value(QStringLiteral("id")));
    } else {
        SyncedTable::insertRow(*db, QStringLiteral("roles"), map, QStringLiteral("INSERT OR REPLACE"));
    }
}

// Makes sure a role seen through other data has a row with its current name. An existing row is
// only corrected, and one with unsent changes is left alone.
void RoleDao::noteRoleNameOn(SqliteConnection &db, qint64 id, const QString &nom,
                             std::optional<qint64> instanceId) const
{
    const auto rows = db.query(QStringLiteral("SELECT sync_status, nom, instance_id FROM roles WHERE id = ? LIMIT 1"), {id});
    const QString now = nowText();
    // The new row is marked synced, so a role merely heard of is not taken for a local creation.
    if (rows.isEmpty()) {
        SyncedTable::insertRow(db, QStringLiteral("roles"),
                               {{QStringLiteral("id"), id},
                                {QStringLiteral("nom"), nom},
                                {QStringLiteral("instance_id"), orNull(instanceId)},
                                {QStringLiteral("is_deleted"), 0},
                                {QStringLiteral("created_at"), now},
                                {QStringLiteral("updated_at"), now},
                                {QStringLiteral("synced_at"), now},
                                {QStringLiteral("sync_status"), QStringLiteral("synced")}},
                               QStringLiteral("INSERT"));
        return;
    }
    // A role changed here and not sent yet stays as it is.
    if (SyncConflictHelper::shouldKeepLocalPending(rows.first().value(QStringLiteral("sync_status")), QVariant(),
                                                   QVariant()))
        return;
    // Collects just the differences. With "A" and no establishment stored, a call with "A" and 4
    // writes instance_id = 4 alone; an establishment already stored is not replaced.
    QVariantMap changes;
    if (rows.first().value(QStringLiteral("nom")).toString() != nom)
        changes.insert(QStringLiteral("nom"), nom);
    if (instanceId && rows.first().value(QStringLiteral("instance_id")).isNull())
        changes.insert(QStringLiteral("instance_id"), *instanceId);
    if (!changes.isEmpty())
        SyncedTable::updateRow(db, QStringLiteral("roles"), changes, id);
}

// Merges the other rows holding `uuid` into `incomingId`. With row -3 as duplicate of 12, grants
// and users of -3 move to 12 and row -3 is deleted.
void RoleDao::absorbUuidDuplicatesOn(SqliteConnection &connection, qint64 incomingId, const QString &uuid) const
{
    SqliteConnection *db = &connection;
    const auto duplicates = db->query(QStringLiteral("SELECT * FROM roles WHERE uuid = ? AND id != ?"), {uuid, incomingId});
    for (const QVariantMap &duplicate : duplicates) {
        // Without a readable id there is nothing to move from, so the row is left in place.
        const auto duplicateId = truncatedInteger(duplicate.value(QStringLiteral("id")));
        if (!duplicateId)
            continue;
        const QString now = nowText();
        // The target row must exist before anything points to it. The copy gets a null uuid
        // because the duplicate still holds the real one; insertOrUpdateOn writes it afterwards.
        // Checked again for each duplicate, so a second one finds the row made for the first.
        if (db->query(QStringLiteral("SELECT id FROM roles WHERE id = ? LIMIT 1"), {incomingId}).isEmpty()) {
            QVariantMap copy = duplicate;
            copy.insert(QStringLiteral("id"), incomingId);
            copy.insert(QStringLiteral("uuid"), QVariant());
            copy.insert(QStringLiteral("updated_at"), now);
            copy.insert(QStringLiteral("sync_status"), QStringLiteral("synced"));
            SyncedTable::insertRow(*db, QStringLiteral("roles"), copy, QStringLiteral("INSERT OR IGNORE"));
        }
        // Grants and users are moved before the deletion below, or they would be left with the id
        // of a role that is gone.
        db->execute(QStringLiteral("UPDATE role_permission SET role_id = ?, updated_at = ? WHERE role_id = ?"),
                    {incomingId, now, *duplicateId});
        db->execute(QStringLiteral("UPDATE users SET role_id = ?, updated_at = ? WHERE role_id = ?"),
                    {incomingId, now, *duplicateId});
        db->execute(QStringLiteral("DELETE FROM roles WHERE id = ?"), {*duplicateId});
    }
}

QCoro::Task<QList<Role>> RoleDao::getAllRoles(bool allInstances, std::optional<qint64> instanceId) const
{
    // Without an establishment, and without asking for all of them, the answer is an empty list
    // and the database is not opened.
    if (!allInstances && !instanceId)
        co_return {};
    SqliteConnection *db = co_await m_table.connection();
    const auto rows =
        allInstances
            ? db->query(QStringLiteral("SELECT * FROM roles WHERE is_deleted = ? ORDER BY nom ASC"), {0})
            : db->query(QStringLiteral("SELECT * FROM roles WHERE is_deleted = ? AND instance_id = ? ORDER BY nom ASC"),
                        {0, *instanceId});
    co_return dedupeByNomInstance(records(rows));
}

// Keeps one role per name and establishment. " Chef  Comptable" in establishment 3 has the key
// "chef comptable|3"; the same name without establishment ends in "|null" and stays a separate
// entry.
QList<Role> RoleDao::dedupeByNomInstance(const QList<Role> &roles)
{
    if (roles.size() < 2)
        return roles;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // QHash has no defined order, so the order of first occurrence is kept here.
    QList<QString> order;
    QHash<QString, Role> kept;
    for (const Role &role : roles) {
        const QString key = role.nom.trimmed().toLower().replace(blanks, QStringLiteral(" ")) + QLatin1Char('|') +
                            (role.instanceId ? QString::number(*role.instanceId) : QStringLiteral("null"));
        // Among equal keys the smaller id wins and a role with an id replaces one without: ids 9
        // then 4 leave 4.
        const auto it = kept.find(key);
        if (it == kept.end()) {
            order.append(key);
            kept.insert(key, role);
        } else if (role.id && (!it->id || *role.id < *it->id)) {
            *it = role;
        }
    }
    QList<Role> out;
    for (const QString &key : order)
        out.append(kept.value(key));
    // Being stable, the sort leaves roles of the same name from different establishments in the
    // order they came in.
    std::stable_sort(out.begin(), out.end(),
                     [](const Role &a, const Role &b) { return a.nom.toLower() < b.nom.toLower(); });
    return out;
}

// Gives an establishment to live roles that have none. Running it again changes nothing more, and
// sync_status and updated_at are not touched, so the fill does not look like a local edit.
QCoro::Task<qint64> RoleDao::backfillNullInstanceIds(qint64 instanceId) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return db->execute(QStringLiteral("UPDATE roles SET instance_id = ? WHERE instance_id IS NULL AND is_deleted = ?"),
                          {instanceId, 0});
}

} // namespace app
