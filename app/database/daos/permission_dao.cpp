/*
 * Keeps a local copy of the permission catalogue in the permissions table and hands it back as a
 * merged, sorted list. Writing runs mergeByName, then toRow, then the inserts, in one transaction
 * that first empties the table. Reading merges the live rows again by name and sorts them without
 * regard to case. Both directions treat the trimmed name as the identity of an entry, and
 * descriptions are stored as a compact JSON array in one text column.
 */
#include "app/database/daos/permission_dao.h"

#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_transaction.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>

namespace app {

using namespace daovalues;

namespace {

QString descriptionJson(const QStringList &descriptions)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(descriptions)).toJson(QJsonDocument::Compact));
}

// Keeps the first occurrence of a text, `first` before `second`: [a, b] with [b, c] gives [a, b,
// c]. The comparison is exact, so texts that differ in case or blanks both stay.
QStringList mergedDescriptions(const QStringList &first, const QStringList &second)
{
    QStringList out;
    for (const QString &d : first + second)
        if (!out.contains(d))
            out.append(d);
    return out;
}

// Entries merged by trimmed name, in order of first occurrence. With
// `mergeIdentity` a later entry's id and uuid win when present.
QList<Permission> mergeByName(const QList<Permission> &permissions, bool mergeIdentity)
{
    QList<Permission> out;
    // Holds positions in `out`, not pointers: entries are only appended, so a position stays right
    // when the list grows and moves its storage.
    QHash<QString, qsizetype> index;
    for (const Permission &permission : permissions) {
        const QString name = permission.nom.trimmed();
        // The name is the merge key, so a permission with a blank one is dropped.
        if (name.isEmpty())
            continue;
        const auto it = index.constFind(name);
        if (it == index.cend()) {
            Permission entry = permission.copyWith(descriptionJson(permission.descriptions()), {.nom = name});
            index.insert(name, out.size());
            out.append(entry);
            continue;
        }
        Permission &entry = out[*it];
        entry = entry.copyWith(descriptionJson(mergedDescriptions(entry.descriptions(), permission.descriptions())));
        // Id and uuid are taken separately, so a merged entry may carry the id of one duplicate
        // and the uuid of another.
        if (mergeIdentity) {
            if (permission.id)
                entry.id = permission.id;
            if (permission.uuid && !permission.uuid->isEmpty())
                entry.uuid = permission.uuid;
        }
    }
    return out;
}

} // namespace

const SyncedTableConfig &PermissionDao::tableConfig()
{
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("permissions");
        return c;
    }();
    return config;
}

PermissionDao::PermissionDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &PermissionDao::fromRow)
{
}

QVariantMap PermissionDao::toRow(const Permission &permission)
{
    // A blank uuid counts as absent and gets a new random one at each call, so caching the same
    // permission twice without uuid gives it two different ones.
    const QString uuid = permission.uuid ? permission.uuid->trimmed() : QString();
    const QString now = nowText();
    QVariantMap map{
        {QStringLiteral("uuid"), uuid.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : uuid},
        {QStringLiteral("nom"), permission.nom.trimmed()},
        {QStringLiteral("description"), descriptionJson(permission.descriptions())},
        {QStringLiteral("instance_id"), orNull(permission.instanceId)},
        {QStringLiteral("is_deleted"), permission.isDeleted ? 1 : 0},
        {QStringLiteral("created_at"), permission.createdAt ? permission.createdAt->toIso() : now},
        {QStringLiteral("updated_at"), permission.updatedAt ? permission.updatedAt->toIso() : now},
        {QStringLiteral("sync_status"), QStringLiteral("synced")},
        {QStringLiteral("synced_at"), now},
    };
    // Without an id the column is left out of the row altogether instead of being written as null.
    if (permission.id)
        map.insert(QStringLiteral("id"), *permission.id);
    return map;
}

Permission PermissionDao::fromRow(const QVariantMap &row)
{
    Permission permission;
    permission.id = integerOrNone(row.value(QStringLiteral("id")));
    permission.uuid = textOrNone(row.value(QStringLiteral("uuid")));
    permission.nom = textOrNone(row.value(QStringLiteral("nom"))).value_or(QString());
    permission.description = textOrNone(row.value(QStringLiteral("description")));
    permission.instanceId = integerOrNone(row.value(QStringLiteral("instance_id")));
    permission.isDeleted = integerOrNone(row.value(QStringLiteral("is_deleted"))) == 1;
    permission.createdAt = dateOrNone(row.value(QStringLiteral("created_at")));
    permission.updatedAt = dateOrNone(row.value(QStringLiteral("updated_at")));
    return permission;
}

QCoro::Task<void> PermissionDao::cachePermissionsCatalog(QList<Permission> permissions) const
{
    const QList<Permission> entries = mergeByName(permissions, true);
    // The one suspension comes before the transaction opens; from there to the commit no other
    // coroutine of this thread can run on the half-filled table.
    SqliteConnection *db = co_await m_table.connection();
    SqliteTransaction transaction(*db);
    // Done even when `entries` is empty, so an empty catalogue clears the table.
    db->execute(QStringLiteral("DELETE FROM permissions"));
    for (const Permission &entry : entries)
        SyncedTable::insertRow(*db, QStringLiteral("permissions"), toRow(entry), QStringLiteral("INSERT OR REPLACE"));
    transaction.commit();
}

QCoro::Task<QList<Permission>> PermissionDao::getAllPermissions() const
{
    SqliteConnection *db = co_await m_table.connection();
    QList<Permission> entries = mergeByName(
        records(db->query(QStringLiteral("SELECT * FROM permissions WHERE IFNULL(is_deleted, 0) = ? ORDER BY nom ASC"), {0})),
        false);
    // The sort is stable, so names that differ only in case keep the order the query gave them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Permission &a, const Permission &b) { return a.nom.toLower() < b.nom.toLower(); });
    co_return entries;
}

} // namespace app
