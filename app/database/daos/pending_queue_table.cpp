/*
 * Runs the SQL shared by the pending-operation queues, for whichever table the owner names. A row
 * enters as "pending", is listed by pendingRows, goes to "syncing" for its request and is then
 * settled by mark as "synced", "error" or "failed"; classifyPush turns the push result into one of
 * those three. A registry shared by the whole process remembers which ids are being pushed, so
 * that listing and resetting can tell a live push from a row left behind. Each markSyncing
 * therefore needs a later settling mark or deleteById, or the id stays held until the process
 * ends.
 */
#include "app/database/daos/pending_queue_table.h"

#include "app/database/app_database.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/no_establishment_error.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/temporary_ids.h"
#include "app/data/instance_scope.h"
#include "app/utils/precise_date_time.h"
#include "app/utils/write_outcome.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace app {

namespace {

// Rows this process has marked "syncing" and not yet settled, per database
// file and table. Everything on the one event loop.
QHash<QString, QSet<qint64>> &inFlightRegistry()
{
    // A function-local static, so separate PendingQueueTable objects on the same file and table
    // see the same ids in flight.
    static QHash<QString, QSet<qint64>> registry;
    return registry;
}

QString registryKey(const SqliteConnection &db, const QString &table)
{
    // Path and table together keep ids apart: row 8 of one queue must not hide row 8 of another.
    // For app.db and pending_inscriptions the key is "app.db|pending_inscriptions".
    return db.path() + QLatin1Char('|') + table;
}

// A count of 3 gives "?,?,?". The callers that build an IN list leave out the empty case before
// they get here.
QString queueValueMarks(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

} // namespace

// The 409 test has to stand before the refused() test, which would otherwise settle the row as
// failed. A 409 for a row listed as "syncing" gives Synced; the same 409 for a row never sent
// gives Failed, with the message or "validation". Error is the remaining case and keeps the row in
// the pending list.
PendingQueueTable::Classified PendingQueueTable::classifyPush(const QVariantMap &result, bool wasInFlight)
{
    const QString message = cachevalues::textOr(result.value(QStringLiteral("message")));
    const WriteOutcome outcome = WriteOutcome::fromResultMap(result);
    if (outcome.saved())
        return {Outcome::Synced, {}};
    // Sent before with the same client_uuid: the back end holds the operation.
    if (wasInFlight && outcome.status == 409)
        return {Outcome::Synced, {}};
    if (outcome.refused())
        return {Outcome::Failed, message.isEmpty() ? QStringLiteral("validation") : message};
    return {Outcome::Error, message.isEmpty() ? QStringLiteral("sync_failed") : message};
}

PendingQueueTable::PendingQueueTable(AppDatabase &owner, QString table)
    : m_owner(owner)
    , m_table(std::move(table))
{
}

QCoro::Task<SqliteConnection *> PendingQueueTable::connection() const
{
    co_return co_await m_owner.database();
}

qint64 PendingQueueTable::requireInstance(std::optional<qint64> explicitInstanceId)
{
    const auto instanceId = resolveInstanceId(explicitInstanceId);
    if (!instanceId)
        throw NoEstablishmentError();
    return *instanceId;
}

QString PendingQueueTable::cutMessage(const QString &message)
{
    // The length counts UTF-16 units: a message of 500 is kept whole, one of 501 loses its last
    // unit.
    return message.size() > kMaxErrorLength ? message.left(kMaxErrorLength) : message;
}

QVariantMap PendingQueueTable::decodePayload(const QVariant &payloadJson)
{
    const QString text = payloadJson.isNull() ? QStringLiteral("{}") : payloadJson.toString();
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isObject() ? doc.object().toVariantMap() : QVariantMap();
}

QList<QVariantMap> PendingQueueTable::decodeRows(const QList<QVariantMap> &rows, RowDecoder decode)
{
    QList<QVariantMap> out;
    for (const QVariantMap &row : rows)
        out << decode(row);
    return out;
}

QVariantMap PendingQueueTable::newRowColumns(const QString &clientUuid, qint64 instanceId, const QVariantMap &payload)
{
    // There is no id among these columns: queuePayload adds the one it chose, while
    // enqueueOperation inserts without one and returns the id the database reports.
    return {
        {QStringLiteral("client_uuid"), clientUuid},
        {QStringLiteral("payload_json"), cachevalues::jsonText(payload)},
        {QStringLiteral("instance_id"), instanceId},
        {QStringLiteral("sync_status"), QStringLiteral("pending")},
        {QStringLiteral("sync_error"), QVariant()},
        {QStringLiteral("created_at"), daovalues::nowText()},
        {QStringLiteral("synced_at"), QVariant()},
    };
}

QCoro::Task<qint64> PendingQueueTable::freeRowId(std::optional<qint64> proposed, QString clientUuid) const
{
    SqliteConnection *db = co_await connection();
    // A proposed id of 0 counts as none. If row 1700 belongs to uuid A, proposing 1700 for A
    // returns 1700 and the insert then replaces that row; proposing it for B falls through to a
    // temporary id, so A's operation is not overwritten.
    if (proposed && *proposed != 0) {
        const auto rows = db->query(QStringLiteral("SELECT client_uuid FROM %1 WHERE id = ?").arg(m_table), {*proposed});
        if (rows.isEmpty() || rows.first().value(QStringLiteral("client_uuid")).toString() == clientUuid)
            co_return *proposed;
    }
    co_return TemporaryIds::take(*db);
}

QCoro::Task<qint64> PendingQueueTable::insert(QVariantMap columns) const
{
    SqliteConnection *db = co_await connection();
    // Names and values are taken in the same key order, which keeps each value on its own column.
    // The names go into the SQL text and only the values are bound, so the keys must be column
    // names fixed in code, not user input.
    const QStringList names = columns.keys();
    QVariantList values;
    for (const QString &name : names)
        values << columns.value(name);
    // Replacing deletes the conflicting row first, so a column missing from the map does not keep
    // its former value.
    db->execute(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                    .arg(m_table, names.join(QLatin1Char(',')), queueValueMarks(names.size())),
                values);
    co_return db->lastInsertRowId();
}

QCoro::Task<qint64> PendingQueueTable::queuePayload(QString clientUuid, std::optional<qint64> id,
                                                    std::optional<qint64> instanceId, QVariantMap payload,
                                                    QVariantMap ownColumns) const
{
    // Checked first, so that without an establishment the call throws before an id is taken or a
    // row is written.
    const qint64 instance = requireInstance(instanceId);
    const qint64 rowId = co_await freeRowId(id, clientUuid);
    QVariantMap columns = newRowColumns(clientUuid, instance, payload);
    // Merging a map overwrites equal keys, so the store's own columns win over the shared ones.
    // The id goes in last and wins over both.
    columns.insert(ownColumns);
    columns.insert(QStringLiteral("id"), rowId);
    co_await insert(columns);
    co_return rowId;
}

QCoro::Task<QList<QVariantMap>> PendingQueueTable::pendingRows(std::optional<qint64> explicitInstanceId,
                                                                WaitingAuthor author) const
{
    // Reading without an establishment gives an empty list, where queuing throws.
    const auto instanceId = explicitInstanceId ? explicitInstanceId : currentUserInstanceId();
    if (!instanceId)
        co_return QList<QVariantMap>{};
    SqliteConnection *db = co_await connection();
    // A row left "syncing" by an earlier process is listed as it stands:
    // its request may have arrived, so its status tells the push to take an
    // "already exists" answer as the back end holding it.
    QString held;
    // Values must be added in the order of the question marks. For establishment 5 with ids 8 and
    // 9 in flight, 5 is bound first, then 8 and 9 in either order for the NOT IN list; the
    // author's condition is built last because its text comes last.
    QVariantList values{*instanceId};
    const QSet<qint64> ours = inFlightHere(*db);
    if (!ours.isEmpty()) {
        held = QStringLiteral(" AND id NOT IN (") + queueValueMarks(int(ours.size())) + QStringLiteral(")");
        for (qint64 id : ours)
            values << id;
    }
    const QString byAuthor = author.andCondition(values);
    // The parentheses around the OR keep the establishment and author conditions on both branches.
    // The id settles the order of rows that share a created_at.
    co_return db->query(QStringLiteral("SELECT * FROM %1 WHERE instance_id = ? AND (sync_status IN ('pending', 'error') "
                                       "OR (sync_status = 'syncing'%2))%3 ORDER BY created_at ASC, id ASC")
                            .arg(m_table, held, byAuthor),
                        values);
}

QCoro::Task<qint64> PendingQueueTable::enqueueOperation(QString clientUuid, std::optional<qint64> instanceId,
                                                        QString operation, QVariantMap payload) const
{
    const qint64 instance = requireInstance(instanceId);
    QVariantMap columns = newRowColumns(clientUuid, instance, payload);
    columns.insert(QStringLiteral("operation"), operation);
    co_return co_await insert(columns);
}

QCoro::Task<QList<QVariantMap>> PendingQueueTable::pendingOperations(bool withTargetId) const
{
    QList<QVariantMap> out;
    for (const QVariantMap &row : co_await pendingRows())
        out << decodeOperationRow(row, withTargetId);
    co_return out;
}

QVariantMap PendingQueueTable::decodeOperationRow(const QVariantMap &row, bool withTargetId)
{
    QVariantMap decoded;
    for (const char *key : {"id", "client_uuid", "operation", "sync_status", "sync_error", "instance_id", "created_at",
                            "synced_at"})
        decoded.insert(QString::fromLatin1(key), row.value(QString::fromLatin1(key)));
    // Copied only on request, because not every operation queue has this column.
    if (withTargetId)
        decoded.insert(QStringLiteral("target_id"), row.value(QStringLiteral("target_id")));
    decoded.insert(QStringLiteral("payload"), decodePayload(row.value(QStringLiteral("payload_json"))));
    return decoded;
}

QCoro::Task<QList<QVariantMap>> PendingQueueTable::failedRows() const
{
    const auto instanceId = currentUserInstanceId();
    if (!instanceId)
        co_return QList<QVariantMap>{};
    SqliteConnection *db = co_await connection();
    co_return db->query(
        QStringLiteral("SELECT * FROM %1 WHERE sync_status = 'failed' AND instance_id = ? ORDER BY created_at ASC, id ASC")
            .arg(m_table),
        {*instanceId});
}

QCoro::Task<qint64> PendingQueueTable::count(QStringList statuses) const
{
    const auto instanceId = currentUserInstanceId();
    if (!instanceId || statuses.isEmpty())
        co_return 0;
    SqliteConnection *db = co_await connection();
    // The statuses come before the establishment, as in the SQL: "pending" and "error" for
    // establishment 5 bind as pending, error, 5.
    QVariantList values;
    for (const QString &status : statuses)
        values << status;
    values << *instanceId;
    const QVariant c = db->queryValue(
        QStringLiteral("SELECT COUNT(*) AS c FROM %1 WHERE sync_status IN (%2) AND instance_id = ?")
            .arg(m_table, queueValueMarks(statuses.size())),
        values);
    co_return c.isNull() ? 0 : c.toLongLong();
}

QCoro::Task<void> PendingQueueTable::mark(qint64 id, QString status, QVariant error, bool stamp) const
{
    SqliteConnection *db = co_await connection();
    // The brackets create an empty set on first use. The reference points into the shared hash and
    // stays usable because nothing suspends between here and its last use.
    QSet<qint64> &held = inFlightRegistry()[registryKey(*db, m_table)];
    if (status == QLatin1String("syncing"))
        held.insert(id);
    else
        held.remove(id);
    // Only markSynced stamps, since synced_at is the age that the clean-up reads. An error passed
    // as null, as for "syncing" and "synced", clears the message of an earlier attempt.
    if (stamp)
        db->execute(QStringLiteral("UPDATE %1 SET sync_status = ?, sync_error = ?, synced_at = ? WHERE id = ?").arg(m_table),
                    {status, error, daovalues::nowText(), id});
    else
        db->execute(QStringLiteral("UPDATE %1 SET sync_status = ?, sync_error = ? WHERE id = ?").arg(m_table),
                    {status, error, id});
}

QCoro::Task<void> PendingQueueTable::markSyncing(qint64 id) const
{
    co_await mark(id, QStringLiteral("syncing"), QVariant(), false);
}

QCoro::Task<void> PendingQueueTable::markSynced(qint64 id) const
{
    co_await mark(id, QStringLiteral("synced"), QVariant(), true);
}

QCoro::Task<void> PendingQueueTable::markError(qint64 id, QString message) const
{
    co_await mark(id, QStringLiteral("error"), cutMessage(message), false);
}

QCoro::Task<void> PendingQueueTable::markFailed(qint64 id, QString message) const
{
    // Unlike "error", this status is not picked up by pendingRows, so the row waits until
    // retryFailed sends it back.
    co_await mark(id, QStringLiteral("failed"), cutMessage(message), false);
}

QCoro::Task<bool> PendingQueueTable::retryFailed(qint64 id) const
{
    SqliteConnection *db = co_await connection();
    // The status test is part of the UPDATE, so a row that has already moved on is left alone and
    // the result is false.
    const qint64 changed = db->execute(
        QStringLiteral("UPDATE %1 SET sync_status = 'pending' WHERE id = ? AND sync_status = 'failed'").arg(m_table), {id});
    co_return changed > 0;
}

QSet<qint64> PendingQueueTable::inFlightHere(const SqliteConnection &db) const
{
    // value() returns a copy, empty when nothing is registered, and adds no entry to the registry.
    return inFlightRegistry().value(registryKey(db, m_table));
}

QCoro::Task<int> PendingQueueTable::resetStuckSyncing(QSet<qint64> inFlightIds) const
{
    const auto instanceId = currentUserInstanceId();
    if (!instanceId)
        co_return 0;
    SqliteConnection *db = co_await connection();
    QList<qint64> kept;
    // The union binds an id present in both sets once: 8 and 9 given, with 9 and 10 in flight
    // here, keeps 8, 9 and 10.
    for (qint64 id : inFlightIds + inFlightHere(*db))
        if (id > 0)
            kept << id;
    QString sql = QStringLiteral("UPDATE %1 SET sync_status = 'pending' WHERE sync_status = 'syncing' AND instance_id = ?")
                      .arg(m_table);
    // The values follow the same order as in pendingRows: establishment, kept ids, then the
    // author's condition.
    QVariantList values{*instanceId};
    if (!kept.isEmpty()) {
        sql += QStringLiteral(" AND id NOT IN (") + queueValueMarks(kept.size()) + QStringLiteral(")");
        for (qint64 id : kept)
            values << id;
    }
    sql += WaitingAuthor::signedIn().andCondition(values);
    co_return int(db->execute(sql, values));
}

QCoro::Task<void> PendingQueueTable::deleteSyncedOlderThan(QString threshold) const
{
    SqliteConnection *db = co_await connection();
    // Only settled rows can go; waiting or refused ones stay whatever their age. synced_at is
    // compared with the threshold as text, so both must be written in the same sortable format.
    db->execute(QStringLiteral("DELETE FROM %1 WHERE sync_status = 'synced' AND synced_at IS NOT NULL AND synced_at < ?")
                    .arg(m_table),
                {threshold});
}

QCoro::Task<void> PendingQueueTable::deleteSyncedOlderThanDays(int days) const
{
    // Widened to 64 bits before multiplying: 7 days is 604800000000 microseconds, far beyond a
    // 32-bit int.
    const qint64 age = qint64(days) * 86400 * 1000000;
    co_await deleteSyncedOlderThan(
        PreciseDateTime::fromMicrosecondsSinceEpoch(PreciseDateTime::now().toMicrosecondsSinceEpoch() - age).toIso());
}

QCoro::Task<void> PendingQueueTable::deleteById(qint64 id) const
{
    SqliteConnection *db = co_await connection();
    // Without this the deleted id would still count as in flight.
    inFlightRegistry()[registryKey(*db, m_table)].remove(id);
    db->execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(m_table), {id});
}

} // namespace app
