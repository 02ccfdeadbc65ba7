/*
 * Keeps one settings record per establishment as a row whose payload_json column holds the whole
 * record, with id and instance_id repeated as columns for lookup. A write looks for the row it
 * must land on with rowFor, builds the column map with toRow, then hands both to writeOn, which
 * inserts or updates and settles which id the row ends up with. These are several statements that
 * depend on each other, so they run on one connection without suspending: insertOrUpdate opens a
 * UnitOfWork for them, other callers bring their own. Reads turn rows back into records through
 * fromRow.
 */
#include "app/database/daos/parametre_app_dao.h"

#include "app/utils/json_reader.h"
#include "app/database/daos/dao_values.h"
#include "app/utils/sync_conflict_helper.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/data/instance_scope.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/database/temporary_ids.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <stdexcept>

namespace app {

using namespace daovalues;

const SyncedTableConfig &ParametreAppDao::tableConfig()
{
    // Built on the first call and kept for the life of the program, so the reference given to the
    // base class stays valid.
    static const SyncedTableConfig config = [] {
        SyncedTableConfig c;
        c.table = QStringLiteral("parametre_app");
        c.write = SyncedTableConfig::Write::UpdateInPlace;
        return c;
    }();
    return config;
}

ParametreAppDao::ParametreAppDao(AppDatabase &owner)
    : SyncedDao(owner, tableConfig(), &ParametreAppDao::fromRow)
{
}

QVariantMap ParametreAppDao::toRow(const ParametreApp &settings, bool synced)
{
    return withSyncState({
        {QStringLiteral("id"), orNull(settings.id)},
        {QStringLiteral("instance_id"), orNull(settings.instanceId)},
        {QStringLiteral("payload_json"),
         QString::fromUtf8(QJsonDocument(settings.toJson()).toJson(QJsonDocument::Compact))},
        {QStringLiteral("created_at"), isoOrNow(settings.createdAt)},
        {QStringLiteral("updated_at"), isoOrNow(settings.updatedAt)},
    }, synced);
}

ParametreApp ParametreAppDao::fromRow(const QVariantMap &row)
{
    // A null payload is no error: the object starts empty and the record is built from the id
    // columns alone.
    const QVariant payload = row.value(QStringLiteral("payload_json"));
    QJsonObject object;
    if (!payload.isNull()) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(json::textForm(payload).toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            throw std::runtime_error(error.errorString().toStdString());
        if (!doc.isObject())
            throw std::runtime_error("payload_json: objet JSON attendu");
        object = doc.object();
    }
    // The columns win over the ids inside the JSON, because freeIdFor changes only the id column.
    // A row moved from id 7 to a temporary id still says 7 in its payload, and must read back
    // under the id it really has.
    if (!row.value(QStringLiteral("id")).isNull())
        object.insert(QStringLiteral("id"), QJsonValue::fromVariant(row.value(QStringLiteral("id"))));
    if (!row.value(QStringLiteral("instance_id")).isNull())
        object.insert(QStringLiteral("instance_id"), QJsonValue::fromVariant(row.value(QStringLiteral("instance_id"))));
    return ParametreApp::fromJson(object);
}

std::optional<QVariantMap> ParametreAppDao::rowFor(SqliteConnection &db, const ParametreApp &settings)
{
    QList<QVariantMap> rows;
    // The comparison in ORDER BY yields 1 for the row under the record's id and 0 for others. With
    // live rows 4 and 9, a record of id 4 gets row 4; a record without id compares to null
    // everywhere, so id DESC picks row 9.
    if (settings.instanceId) {
        // The row under the record's own id first, should an older build
        // have left two for the establishment.
        rows = db.query(QStringLiteral("SELECT * FROM parametre_app WHERE instance_id = ? AND is_deleted = ? "
                                       "ORDER BY (id = ?) DESC, id DESC LIMIT 1"),
                        {*settings.instanceId, 0, settings.id ? QVariant(*settings.id) : QVariant()});
        if (!rows.isEmpty())
            return rows.first();
    }
    // Unlike the search above, this one does not filter on is_deleted, so a deleted row under the
    // record's id is found and written over. A row owned by another establishment is not returned;
    // the caller then takes the insert path, where freeIdFor moves that row away first.
    if (settings.id) {
        rows = db.query(QStringLiteral("SELECT * FROM parametre_app WHERE id = ? LIMIT 1"), {*settings.id});
        if (!rows.isEmpty()) {
            const auto owner = integerOrNone(rows.first().value(QStringLiteral("instance_id")));
            if (!settings.instanceId || !owner || *owner == *settings.instanceId)
                return rows.first();
        }
    }
    return std::nullopt;
}

void ParametreAppDao::freeIdFor(SqliteConnection &db, qint64 id, const std::optional<qint64> &instanceId)
{
    const auto rows = db.query(QStringLiteral("SELECT instance_id FROM parametre_app WHERE id = ? LIMIT 1"), {id});
    if (rows.isEmpty())
        return;
    // Same ownership test as in rowFor: a row of the same establishment, or one where either side
    // names none, stays where it is and the caller's write may replace or delete it.
    const auto owner = integerOrNone(rows.first().value(QStringLiteral("instance_id")));
    if (!instanceId || !owner || *owner == *instanceId)
        return;
    db.execute(QStringLiteral("UPDATE parametre_app SET id = ? WHERE id = ?"), {TemporaryIds::take(db), id});
}

qint64 ParametreAppDao::writeOn(SqliteConnection &db, const ParametreApp &settings,
                                const std::optional<QVariantMap> &row, QVariantMap map) const
{
    if (!row) {
        // The id must be freed before the insert, since INSERT OR REPLACE would wipe out another
        // establishment's row holding it. Without an id the column is left out, and the new id has
        // to be read from last_insert_rowid() before anything else is inserted on this connection.
        if (settings.id)
            freeIdFor(db, *settings.id, settings.instanceId);
        else
            map.remove(QStringLiteral("id"));
        SyncedTable::insertRow(db, QStringLiteral("parametre_app"), map, QStringLiteral("INSERT OR REPLACE"));
        return settings.id ? *settings.id : db.queryValue(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    }
    const qint64 rowId = row->value(QStringLiteral("id")).toLongLong();
    qint64 keptId = rowId;
    // The order matters. Say the establishment's row is 40 and the record brings id 12: a row 12
    // of another establishment moves to a temporary id, a leftover row 12 of this one (a deleted
    // one, for instance) is removed, and only then can row 40 become 12.
    if (settings.id && *settings.id != rowId) {
        // The back end's id for this establishment's row.
        freeIdFor(db, *settings.id, settings.instanceId);
        db.execute(QStringLiteral("DELETE FROM parametre_app WHERE id = ?"), {*settings.id});
        keptId = *settings.id;
    }
    map.insert(QStringLiteral("id"), keptId);
    // Addressed by the old id, which the row still has at this point; the new one travels in the
    // map.
    SyncedTable::updateRow(db, QStringLiteral("parametre_app"), map, rowId);
    return keptId;
}

qint64 ParametreAppDao::insertOrUpdateOn(SqliteConnection &db, const ParametreApp &settings, bool synced,
                                         bool fromServer) const
{
    const std::optional<QVariantMap> row = rowFor(db, settings);
    // When the local pending row is kept, nothing is written at all: the row does not adopt the
    // record's id either, and the answer is its present id.
    if (row && fromServer &&
        SyncConflictHelper::shouldKeepLocalPending(row->value(QStringLiteral("sync_status")),
                                                   row->value(QStringLiteral("updated_at")),
                                                   settings.updatedAt ? QVariant::fromValue(*settings.updatedAt)
                                                                      : QVariant()))
        return row->value(QStringLiteral("id")).toLongLong();
    QVariantMap map = toRow(settings, synced);
    // A local edit of a row that was synced before keeps the date of that sync.
    if (row && !synced && !row->value(QStringLiteral("synced_at")).isNull())
        map.insert(QStringLiteral("synced_at"), row->value(QStringLiteral("synced_at")));
    return writeOn(db, settings, row, map);
}

qint64 ParametreAppDao::updateKeepingStatusOn(SqliteConnection &db, const ParametreApp &settings) const
{
    const std::optional<QVariantMap> row = rowFor(db, settings);
    // The synced state built here serves a new row only. For an existing row both columns are
    // copied back, a null synced_at included, so a pending row stays pending and is still pushed.
    QVariantMap map = toRow(settings, true);
    if (row) {
        for (const char *column : {"sync_status", "synced_at"})
            map.insert(QLatin1String(column), row->value(QLatin1String(column)));
    }
    return writeOn(db, settings, row, map);
}

QCoro::Task<void> ParametreAppDao::insertOrUpdate(ParametreApp settings, bool synced, bool fromServer) const
{
    // The connection is awaited before the unit of work opens, and nothing suspends between there
    // and commit(), so no other coroutine of this thread can run in the middle of the write. An
    // exception skips the commit.
    SqliteConnection *db = co_await m_table.connection();
    UnitOfWork unit(*db);
    insertOrUpdateOn(unit.db(), settings, synced, fromServer);
    unit.commit();
}

QCoro::Task<QList<ParametreApp>> ParametreAppDao::getUnsyncedByInstanceId(qint64 instanceId) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return records(db->query(
        QStringLiteral("SELECT * FROM parametre_app WHERE sync_status = ? AND is_deleted = ? AND instance_id = ?"),
        {QStringLiteral("pending"), 0, instanceId}));
}

QCoro::Task<QList<ParametreApp>> ParametreAppDao::getUnsynced() const
{
    // Without a current establishment there is nothing to push: the answer is an empty list, not
    // the pending rows of all establishments.
    const auto instanceId = currentUserInstanceId();
    if (!instanceId)
        co_return {};
    co_return co_await getUnsyncedByInstanceId(*instanceId);
}

std::optional<ParametreApp> ParametreAppDao::byInstanceOn(SqliteConnection &db, qint64 instanceId)
{
    const auto rows = db.query(
        QStringLiteral("SELECT * FROM parametre_app WHERE instance_id = ? AND is_deleted = ? LIMIT 1"), {instanceId, 0});
    if (rows.isEmpty())
        return std::nullopt;
    return fromRow(rows.first());
}

std::optional<ParametreApp> ParametreAppDao::firstOn(SqliteConnection &db)
{
    const auto rows = db.query(QStringLiteral("SELECT * FROM parametre_app WHERE is_deleted = ? LIMIT 1"), {0});
    if (rows.isEmpty())
        return std::nullopt;
    return fromRow(rows.first());
}

QCoro::Task<std::optional<ParametreApp>> ParametreAppDao::getByInstanceId(qint64 instanceId) const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return byInstanceOn(*db, instanceId);
}

QCoro::Task<std::optional<ParametreApp>> ParametreAppDao::getFirst() const
{
    SqliteConnection *db = co_await m_table.connection();
    co_return firstOn(*db);
}

} // namespace app
