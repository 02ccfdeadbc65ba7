/*
 * Reads and writes the rows of one synchronised table, whose name, orders and special rules come
 * from a configuration object. Single and page upserts first find the stored row, then hand over
 * to writeUnderRule, which decides whether the incoming map may be written and which stored values
 * it must carry over. Local changes are told apart by sync_status: the pending, in-flight and
 * refused readers select on it, and the marking methods set it back to 'synced'. Deletion is a
 * flag on the row, except in deletePermanently. In upsertPage and markDeletedExcept nothing
 * suspends between getting the connection and the commit.
 */
#include "app/database/daos/synced_table.h"

#include "app/database/app_database.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/paged_select.h"
#include "app/utils/sync_conflict_helper.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/data/instance_scope.h"

#include <QCoroTask>
#include <QHash>
#include <QUuid>

namespace app {

namespace {

// Only a 64-bit integer variant counts. An int or a text such as "-5" gives false, so the
// negative-id shortcut of skipsLookup needs the id as qint64.
bool isNegative(const QVariant &id)
{
    return id.typeId() == QMetaType::LongLong && id.toLongLong() < 0;
}

// The text of the last row statement of one kind: the rows of a page name
// the same columns, so the text (and its cache key) is built once, not per
// row.
struct RowStatementText
{
    QString table;
    QString verb;
    QStringList columns;
    QString sql;

    // Compares the kept columns with the map's keys one by one. A QVariantMap iterates in
    // ascending key order, so maps with the same keys fit whatever order they were filled in. An
    // empty sql means that nothing has been kept yet.
    bool fits(const QString &forTable, const QString &forVerb, const QVariantMap &map) const
    {
        if (sql.isEmpty() || columns.size() != map.size() || forTable != table || forVerb != verb)
            return false;
        qsizetype i = 0;
        for (auto it = map.cbegin(); it != map.cend(); ++it, ++i) {
            if (it.key() != columns.at(i))
                return false;
        }
        return true;
    }
    // The columns and the text must come from the same map, because later rows bind their values
    // to this text by position alone.
    void keep(const QString &forTable, const QString &forVerb, const QVariantMap &map, QString text)
    {
        table = forTable;
        verb = forVerb;
        columns = map.keys();
        sql = std::move(text);
    }
};

// The values come out in key order, the order of map.keys(), which is what pairs each one with its
// column. The spare place is for the id that updateRow appends.
QVariantList rowValuesOf(const QVariantMap &map)
{
    QVariantList values;
    values.reserve(map.size() + 1);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        values << it.value();
    return values;
}

} // namespace

SyncedTable::SyncedTable(AppDatabase &owner, const SyncedTableConfig &config)
    : m_owner(owner)
    , m_config(config)
{
}

QCoro::Task<SqliteConnection *> SyncedTable::connection() const
{
    co_return co_await m_owner.database();
}

void SyncedTable::insertRow(SqliteConnection &db, const QString &table, const QVariantMap &map, const QString &verb)
{
    // Each thread keeps its own text, so no lock is needed. Alternating between two tables or
    // column sets rebuilds it each time, which costs time but does not change the statement.
    thread_local RowStatementText last;
    if (!last.fits(table, verb, map)) {
        const QStringList marks(map.size(), QStringLiteral("?"));
        // Keys "id" and "nom" with the verb INSERT give "INSERT INTO t (id, nom) VALUES (?, ?)".
        last.keep(table, verb, map,
                  QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
                      .arg(verb, table, map.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    }
    db.execute(last.sql, rowValuesOf(map));
}

// Only the columns present in the map are set; the others keep their stored values. The id is
// bound last, for the mark in the WHERE part, and an id without a row changes nothing.
void SyncedTable::updateRow(SqliteConnection &db, const QString &table, const QVariantMap &map, const QVariant &id)
{
    thread_local RowStatementText last;
    if (!last.fits(table, QString(), map)) {
        QStringList sets;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            sets << it.key() + QStringLiteral(" = ?");
        last.keep(table, QString(), map,
                  QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, sets.join(QStringLiteral(", "))));
    }
    QVariantList values = rowValuesOf(map);
    values << id;
    db.execute(last.sql, values);
}

// The map and the verb are taken by value: the coroutine may suspend before it uses them, and a
// reference to a caller's temporary would then dangle.
QCoro::Task<void> SyncedTable::insertRow(QVariantMap map, QString verb) const
{
    SqliteConnection *db = co_await m_owner.database();
    insertRow(*db, m_config.table, map, verb);
}

QCoro::Task<void> SyncedTable::updateRow(QVariantMap map, QVariant id) const
{
    SqliteConnection *db = co_await m_owner.database();
    updateRow(*db, m_config.table, map, id);
}

// True when the write goes ahead as if no row were stored. Both configured shortcuts require a
// local write, so a server copy that has an id is always looked up and cannot slip past the
// conflict rules.
bool SyncedTable::skipsLookup(const QVariant &id, bool fromServer) const
{
    return id.isNull() || (m_config.negativeIdSkipsLookup && !fromServer && isNegative(id)) ||
        (m_config.lookupOnlyFromServer && !fromServer);
}

QCoro::Task<bool> SyncedTable::upsert(QVariant id, QVariantMap map, QVariant recordUpdatedAt, bool synced,
                                      bool fromServer) const
{
    SqliteConnection *db = co_await m_owner.database();
    co_return upsert(*db, std::move(id), std::move(map), std::move(recordUpdatedAt), synced, fromServer);
}

bool SyncedTable::upsert(SqliteConnection &db, QVariant id, QVariantMap map, QVariant recordUpdatedAt, bool synced,
                         bool fromServer) const
{
    // Stays empty both when the lookup is skipped and when no row has this id; writeUnderRule
    // treats the two alike, as a creation.
    std::optional<QVariantMap> row;
    if (!skipsLookup(id, fromServer)) {
        const auto rows = db.query(QStringLiteral("SELECT * FROM %1 WHERE id = ? LIMIT 1").arg(m_config.table), {id});
        if (!rows.isEmpty())
            row = rows.first();
    }
    return writeUnderRule(db, id, std::move(map), recordUpdatedAt, synced, fromServer, row);
}

// Returns false when the stored row wins and nothing is written. The refusals come first and
// concern server copies only; after them the map is completed from the stored row, and the write
// comes last.
bool SyncedTable::writeUnderRule(SqliteConnection &db, const QVariant &id, QVariantMap map,
                                 const QVariant &recordUpdatedAt, bool synced, bool fromServer,
                                 const std::optional<QVariantMap> &row) const
{
    const QString &table = m_config.table;
    const QString &sentKey = m_config.createMatch.sentKey;
    if (!row) {
        // A row created here gets the key its creation is sent with, so that
        // the back end's copy can be found again if the answer is lost.
        if (!sentKey.isEmpty() && !synced && !fromServer && daovalues::isBlank(map.value(sentKey)))
            map.insert(sentKey, QUuid::createUuid().toString(QUuid::WithoutBraces));
        // The configured verb settles what happens if the id is already taken, which can occur
        // when the lookup was skipped.
        insertRow(db, table, map, m_config.insertVerb);
        return true;
    }

    if (fromServer && SyncConflictHelper::shouldKeepLocalPending(row->value(QStringLiteral("sync_status")),
                                                                 row->value(QStringLiteral("updated_at")),
                                                                 recordUpdatedAt))
        return false;

    // A stored deletion gives way only to a live server copy that is strictly newer. With a
    // deletion at 10:00, a copy dated 09:00 or 10:00 is refused and one dated 10:05 goes on to be
    // written. If either date cannot be parsed, the deletion stays.
    if (fromServer && m_config.deletionWinsOverOlderServerCopy &&
        daovalues::integerOrNone(row->value(QStringLiteral("is_deleted"))) == 1) {
        const bool live = daovalues::integerOrNone(map.value(QStringLiteral("is_deleted"))).value_or(0) != 1;
        const auto deletedAt = SyncConflictHelper::parseUpdatedAt(row->value(QStringLiteral("updated_at")));
        const auto serverAt = SyncConflictHelper::parseUpdatedAt(recordUpdatedAt);
        if (!live || !deletedAt || !serverAt || !(*deletedAt < *serverAt))
            return false;
    }

    // A local edit keeps the date of the last synchronisation. Losing it would make isLocalOnly
    // take a row the server knows for one that was never sent.
    const QString syncedAt = QStringLiteral("synced_at");
    if (m_config.carrySyncedAt && !synced && !row->value(syncedAt).isNull())
        map.insert(syncedAt, row->value(syncedAt));
    // A map without the key must not wipe the one the creation was sent with, or the back end's
    // copy could no longer be matched to this row.
    if (!sentKey.isEmpty() && daovalues::isBlank(map.value(sentKey)) && !row->value(sentKey).isNull())
        map.insert(sentKey, row->value(sentKey));
    // An edit of a row whose creation is in flight keeps it in flight: the
    // back end may hold it already, and it is looked up before anything.
    const QString status = QStringLiteral("sync_status");
    if (!synced && row->value(status).toString() == SyncedTableConfig::inFlightStatus() && map.contains(status))
        map.insert(status, SyncedTableConfig::inFlightStatus());
    // A blank incoming value falls back to the stored one. Columns marked OnLocalEdit do so only
    // for unsynced writes, which lets a synced copy blank them.
    for (const auto &carried : m_config.carried) {
        if (carried.when == SyncedTableConfig::Carry::OnLocalEdit && synced)
            continue;
        const QVariant stored = row->value(carried.column);
        if (daovalues::isBlank(map.value(carried.column)) && !stored.isNull())
            map.insert(carried.column, stored);
    }

    // An update touches only the map's columns, whereas INSERT OR REPLACE removes the old row and
    // writes a new one, so a column missing from the map falls back to its default. Everything to
    // be carried over must therefore be in the map by now.
    if (m_config.write == SyncedTableConfig::Write::UpdateInPlace)
        updateRow(db, table, map, id);
    else
        insertRow(db, table, map, QStringLiteral("INSERT OR REPLACE"));
    return true;
}

// Applies the same rules as upsert to a whole page within one unit of work. A row that fails
// records its error in its own outcome and the next rows still run.
QCoro::Task<QList<SyncedTable::UpsertOutcome>> SyncedTable::upsertPage(QList<Upsert> rows, bool synced,
                                                                       bool fromServer) const
{
    SqliteConnection *db = co_await m_owner.database();
    const QString &table = m_config.table;

    // The stored rows of the page in one read, when every row has an id in
    // the form SQLite compares; otherwise (no id, another form) each row is
    // looked up on its own, as upsert would.
    const auto batchKey = [](const QVariant &id) -> std::optional<QString> {
        // Gives one text for an id whether it comes as a number or as text: 12 and "12" both give
        // "12". The text "007" reads as 7, whose text differs, so it gives none: SQLite could
        // match it to the integer 7 while the hash below would miss it.
        switch (id.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            return QString::number(id.toLongLong());
        case QMetaType::QString: {
            const QString text = id.toString();
            bool whole = false;
            const qint64 value = text.toLongLong(&whole);
            if (whole && QString::number(value) == text)
                return text;
            return std::nullopt;
        }
        default:
            return std::nullopt;
        }
    };
    QVariantList lookups;
    bool readTogether = true;
    for (const Upsert &row : std::as_const(rows)) {
        if (skipsLookup(row.id, fromServer) || !batchKey(row.id))
            readTogether = false;
        lookups << row.id;
    }
    if (!readTogether)
        lookups.clear();
    QHash<QString, QVariantMap> stored;
    // Slices keep the number of bound values per statement bounded: 450 ids are read as 200, 200
    // and 50.
    constexpr int kIdsPerRead = 200;
    for (qsizetype from = 0; from < lookups.size(); from += kIdsPerRead) {
        const QVariantList ids = lookups.mid(from, kIdsPerRead);
        QStringList marks(ids.size(), QStringLiteral("?"));
        const auto found = db->query(
            QStringLiteral("SELECT * FROM %1 WHERE id IN (%2)").arg(table, marks.join(QLatin1Char(','))), ids);
        // Keyed by the id's text, so that it meets batchKey whether the column returns a number or
        // text.
        for (const QVariantMap &row : found)
            stored.insert(row.value(QStringLiteral("id")).toString(), row);
    }

    QList<UpsertOutcome> outcomes;
    outcomes.reserve(rows.size());
    // Ids already handled in this page. If id 12 comes twice, the first uses the copy read in
    // advance and the second queries the table, so it sees what the first one wrote.
    QSet<QString> written;
    UnitOfWork unit(*db);
    for (Upsert &row : rows) {
        UpsertOutcome outcome;
        try {
            std::optional<QVariantMap> local;
            if (!skipsLookup(row.id, fromServer)) {
                const auto key = readTogether ? batchKey(row.id) : std::nullopt;
                // A row met earlier in this page is read again, as it now stands.
                if (key && !written.contains(*key)) {
                    const auto it = stored.constFind(*key);
                    if (it != stored.cend())
                        local = it.value();
                } else {
                    const auto found =
                        db->query(QStringLiteral("SELECT * FROM %1 WHERE id = ? LIMIT 1").arg(table), {row.id});
                    if (!found.isEmpty())
                        local = found.first();
                }
                // Noted before the write, so a duplicate is read again even if this write is
                // refused or fails. That may cost a needless query but never uses an outdated
                // copy.
                if (key)
                    written.insert(*key);
            }
            outcome.stored = writeUnderRule(*db, row.id, std::move(row.map), row.recordUpdatedAt, synced, fromServer,
                                            local);
        } catch (const std::exception &e) {
            // A failed statement undoes only itself, unless SQLite ended the
            // whole transaction: then nothing of the page holds.
            if (db->isAutocommit())
                throw;
            outcome.error = QString::fromUtf8(e.what());
        }
        // Appended after a failure too, so the outcome at position i belongs to the row at
        // position i.
        outcomes.append(outcome);
    }
    // Reached even if some rows failed, so those that went through are kept; the rethrow above is
    // what leaves without committing.
    unit.commit();
    co_return outcomes;
}

// Leaves updated_at alone, since writeUnderRule compares that date with the server's and a
// synchronisation is not a change of content.
QCoro::Task<void> SyncedTable::markAsSynced(QVariant id) const
{
    SqliteConnection *db = co_await m_owner.database();
    db->execute(QStringLiteral("UPDATE %1 SET sync_status = 'synced', synced_at = ? WHERE id = ?").arg(m_config.table),
                {daovalues::nowText(), id});
}

// The row stays in the table so that its deletion can still be sent. Its updated_at becomes the
// time of deletion, which writeUnderRule may later weigh against a server copy.
QCoro::Task<void> SyncedTable::softDelete(QVariant id) const
{
    SqliteConnection *db = co_await m_owner.database();
    // A row in flight stays so (see upsert).
    db->execute(QStringLiteral("UPDATE %1 SET is_deleted = 1, sync_status = CASE WHEN sync_status = ? THEN ? "
                               "ELSE 'pending' END, updated_at = ? WHERE id = ?")
                    .arg(m_config.table),
                {SyncedTableConfig::inFlightStatus(), SyncedTableConfig::inFlightStatus(), daovalues::nowText(), id});
}

// The status is written as the caller gives it, over whatever was stored, and updated_at moves to
// now.
QCoro::Task<void> SyncedTable::restore(QVariant id, QString status) const
{
    SqliteConnection *db = co_await m_owner.database();
    db->execute(QStringLiteral("UPDATE %1 SET is_deleted = 0, sync_status = ?, updated_at = ? WHERE id = ?")
                    .arg(m_config.table),
                {status, daovalues::nowText(), id});
}

QCoro::Task<void> SyncedTable::markDeletedAndSynced(QVariant id) const
{
    SqliteConnection *db = co_await m_owner.database();
    // Taken once, so that synced_at and updated_at are equal.
    const QString now = daovalues::nowText();
    db->execute(
        QStringLiteral("UPDATE %1 SET is_deleted = 1, sync_status = 'synced', synced_at = ?, updated_at = ? WHERE id = ?")
            .arg(m_config.table),
        {now, now, id});
}

// Removes the row itself, so no deletion is left to send or to weigh against the server: a later
// server copy with this id is inserted as a new row.
QCoro::Task<void> SyncedTable::deletePermanently(QVariant id) const
{
    SqliteConnection *db = co_await m_owner.database();
    db->execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(m_config.table), {id});
}

// Deleted rows are answered for as well; an id without a row gives none.
QCoro::Task<std::optional<QString>> SyncedTable::syncStatus(QVariant id) const
{
    SqliteConnection *db = co_await m_owner.database();
    const auto rows =
        db->query(QStringLiteral("SELECT sync_status FROM %1 WHERE id = ? LIMIT 1").arg(m_config.table), {id});
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return daovalues::textOrNone(rows.first().value(QStringLiteral("sync_status")));
}

QCoro::Task<std::optional<QVariantMap>> SyncedTable::rowById(QVariant id, bool includeDeleted) const
{
    SqliteConnection *db = co_await m_owner.database();
    const auto rows =
        includeDeleted
            ? db->query(QStringLiteral("SELECT * FROM %1 WHERE id = ? LIMIT 1").arg(m_config.table), {id})
            : db->query(QStringLiteral("SELECT * FROM %1 WHERE id = ? AND is_deleted = ? LIMIT 1").arg(m_config.table),
                        {id, 0});
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

QCoro::Task<QList<QVariantMap>> SyncedTable::rowsOfInstance(std::optional<qint64> instanceId, SqlWhere filters) const
{
    if (!instanceId)
        co_return {};
    SqlWhere where;
    where.equals(QStringLiteral("instance_id"), *instanceId).equals(QStringLiteral("is_deleted"), 0);
    // The filters join as one condition after the two fixed ones, and their values follow in step.
    // Instance 7 with a filter "classe_id = ?" on 4 binds 7, 0, 4.
    if (!filters.isEmpty())
        where.add(filters.text(), filters.values());
    SqliteConnection *db = co_await m_owner.database();
    co_return db->query(
        QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3").arg(m_config.table, where.text(), m_config.listOrder),
        where.values());
}

// Shared reader behind the pending, in-flight and refused lists. The condition is pasted into the
// statement ahead of the first bound value, so it must come from code, hold no "?" of its own, and
// bring its own brackets if it contains an OR.
QCoro::Task<QList<QVariantMap>> SyncedTable::rowsOfInstanceWhere(QString condition, bool deleted,
                                                                  std::optional<qint64> explicitInstanceId,
                                                                  WaitingAuthor author) const
{
    const QString &order = deleted ? m_config.pendingDeletedOrder : m_config.pendingOrder;
    QVariantList values{deleted ? 1 : 0};
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 AND is_deleted = ?").arg(m_config.table, condition);
    // An explicit establishment wins over the current user's. With neither, the answer is empty
    // rather than the rows of every establishment; only tables configured with everyInstance are
    // read whole.
    if (!m_config.everyInstance) {
        const auto instanceId = explicitInstanceId ? explicitInstanceId : currentUserInstanceId();
        if (!instanceId)
            co_return {};
        sql += QStringLiteral(" AND instance_id = ?");
        values << *instanceId;
    }
    // Must stay after the instance_id part: it receives the value list along with adding its SQL,
    // and marks bind in the order of the text.
    sql += author.andCondition(values);
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    SqliteConnection *db = co_await m_owner.database();
    co_return db->query(sql, values);
}

QCoro::Task<QList<QVariantMap>> SyncedTable::pendingRows(bool deleted, std::optional<qint64> instanceId,
                                                         WaitingAuthor author) const
{
    return rowsOfInstanceWhere(SyncedTableConfig::waitingCondition(), deleted, instanceId, author);
}

QCoro::Task<QList<QVariantMap>> SyncedTable::inFlightRows(std::optional<qint64> instanceId, WaitingAuthor author) const
{
    const QString condition = QStringLiteral("sync_status = '%1'").arg(SyncedTableConfig::inFlightStatus());
    // Deletions come first, then live rows. Two reads are needed because each kind has its own
    // configured order.
    QList<QVariantMap> rows = co_await rowsOfInstanceWhere(condition, true, instanceId, author);
    rows += co_await rowsOfInstanceWhere(condition, false, instanceId, author);
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> SyncedTable::refusedRows(bool deleted, std::optional<qint64> instanceId) const
{
    return rowsOfInstanceWhere(SyncedTableConfig::refusedCondition(), deleted, instanceId);
}

// Covers every establishment, live and deleted rows alike. The two conditions are joined with OR
// in one count, so a row meeting both counts once.
QCoro::Task<qint64> SyncedTable::countUnsynced() const
{
    SqliteConnection *db = co_await m_owner.database();
    const QVariant count = db->queryValue(QStringLiteral("SELECT COUNT(*) AS c FROM %1 WHERE %2 OR %3")
                                              .arg(m_config.table, SyncedTableConfig::waitingCondition(),
                                                   SyncedTableConfig::refusedCondition()));
    co_return count.isNull() ? 0 : count.toLongLong();
}

// Tells whether a row seems never to have reached the server. A negative id settles it without a
// read, and an unknown id gives false. Otherwise the uuid rule of the table may rule the row out,
// and the status and synced_at have the last word.
QCoro::Task<bool> SyncedTable::isLocalOnly(qint64 id) const
{
    if (id < 0)
        co_return true;
    SqliteConnection *db = co_await m_owner.database();
    // The uuid column is named in the query only when the rule needs it, so a StatusOnly table
    // need not have one.
    const bool readsUuid = m_config.localOnly != SyncedTableConfig::LocalOnly::StatusOnly;
    const auto rows = db->query(QStringLiteral("SELECT sync_status, synced_at%1 FROM %2 WHERE id = ? LIMIT 1")
                                    .arg(readsUuid ? QStringLiteral(", uuid") : QString(), m_config.table),
                                {id});
    if (rows.isEmpty())
        co_return false;
    const QVariantMap &row = rows.first();
    if (readsUuid) {
        const QString uuid = daovalues::textOrNone(row.value(QStringLiteral("uuid"))).value_or(QString());
        const bool local = uuid.startsWith(QLatin1String("local-"));
        // These cases only rule rows out; what passes must still be pending and never synced. A
        // uuid "local-3f" is ruled out by NoUuid but passes the other two.
        switch (m_config.localOnly) {
        case SyncedTableConfig::LocalOnly::NoUuid:
            if (!uuid.isEmpty())
                co_return false;
            break;
        case SyncedTableConfig::LocalOnly::NoOrLocalUuid:
            if (!uuid.isEmpty() && !local)
                co_return false;
            break;
        // A positive id such as 15 needs a uuid starting with "local-"; an empty one is not
        // enough.
        case SyncedTableConfig::LocalOnly::LocalUuidForPositiveId:
            if ((!uuid.isEmpty() || id > 0) && !local)
                co_return false;
            break;
        case SyncedTableConfig::LocalOnly::StatusOnly:
            break;
        }
    }
    co_return daovalues::textOrNone(row.value(QStringLiteral("sync_status"))) == QStringLiteral("pending") &&
        row.value(QStringLiteral("synced_at")).isNull();
}

// Returns those of the given ids whose row is live and has exactly the status 'pending'. Unknown
// and deleted ids are left out, and duplicates merge in the set.
QCoro::Task<QSet<qint64>> SyncedTable::livePendingAmong(QList<qint64> ids) const
{
    QSet<qint64> pending;
    if (ids.isEmpty())
        co_return pending;
    SqliteConnection *db = co_await m_owner.database();
    // Matched on the stored id's text, as SQLite compares a bound integer
    // with a text id.
    QSet<QString> waiting;
    constexpr int kIdsPerRead = 200;
    for (qsizetype from = 0; from < ids.size(); from += kIdsPerRead) {
        const QList<qint64> part = ids.mid(from, kIdsPerRead);
        QVariantList values;
        for (const qint64 id : part)
            values << id;
        // The value for is_deleted goes after the ids because its mark comes last, so a full slice
        // binds 201 values.
        values << 0;
        const QStringList marks(part.size(), QStringLiteral("?"));
        const auto rows = db->query(QStringLiteral("SELECT id, sync_status FROM %1 WHERE id IN (%2) AND is_deleted = ?")
                                        .arg(m_config.table, marks.join(QLatin1Char(','))),
                                    values);
        for (const QVariantMap &row : rows) {
            if (daovalues::textOrNone(row.value(QStringLiteral("sync_status"))) == QStringLiteral("pending"))
                waiting.insert(row.value(QStringLiteral("id")).toString());
        }
    }
    for (const qint64 id : std::as_const(ids)) {
        if (waiting.contains(QString::number(id)))
            pending.insert(id);
    }
    co_return pending;
}

// Flags as deleted the settled rows that the server no longer lists, and returns how many. If the
// server lists 1 and 2 and the table holds 1, 2 and 3, row 3 is flagged and the result is 1. An
// empty list would flag them all, so it does nothing unless the caller confirms it.
QCoro::Task<int> SyncedTable::markDeletedExcept(QSet<qint64> serverIds, std::optional<qint64> instanceId,
                                                bool emptyListingConfirmed) const
{
    if ((serverIds.isEmpty() && !emptyListingConfirmed) || !instanceId)
        co_return 0;
    SqliteConnection *db = co_await m_owner.database();
    // Local work, waiting or refused, is never marked.
    const auto rows = db->query(QStringLiteral("SELECT id FROM %1 WHERE instance_id = ? AND is_deleted = ? AND NOT (%2 OR %3)")
                                    .arg(m_config.table, SyncedTableConfig::waitingCondition(),
                                         SyncedTableConfig::refusedCondition()),
                                {*instanceId, 0});
    const QString now = daovalues::nowText();
    UnitOfWork unit(*db);
    int marked = 0;
    for (const QVariantMap &row : rows) {
        const auto id = daovalues::integerOrNone(row.value(QStringLiteral("id")));
        // An id that is not an integer cannot be compared with the server's list, so its row is
        // left as it is.
        if (!id || serverIds.contains(*id))
            continue;
        if (m_config.reconcileSkipsNegativeIds && *id < 0)
            continue;
        // Set to 'synced' rather than 'pending', since this deletion comes from the server and
        // need not be sent back.
        db->execute(QStringLiteral("UPDATE %1 SET is_deleted = 1, sync_status = 'synced', synced_at = ?, updated_at = ? "
                                   "WHERE id = ?")
                        .arg(m_config.table),
                    {now, now, *id});
        ++marked;
    }
    unit.commit();
    co_return marked;
}

// A column name cannot be bound, so only names from the configured list reach the SQL. Any other
// falls back to the first of them, so the list needs at least one. "DESC" and "desc" sort
// downwards; any other direction, even an empty one, sorts upwards.
QString SyncedTable::pageOrder(const QString &sortField, const QString &sortDirection) const
{
    const QString field = m_config.sortFields.contains(sortField) ? sortField : m_config.sortFields.value(0);
    const bool desc = sortDirection.toLower() == QLatin1String("desc");
    return field + (desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

QCoro::Task<PageResult<QVariantMap>> SyncedTable::page(PageQuery query) const
{
    if (!query.instanceId)
        co_return PageResult<QVariantMap>{};
    // Conditions and values grow in step from here on; a condition added without its value in the
    // same place would shift every later binding.
    QStringList conditions{QStringLiteral("is_deleted = ?"), QStringLiteral("instance_id = ?")};
    QVariantList values{0, *query.instanceId};
    for (const auto &[column, value] : query.equals) {
        conditions << column + QStringLiteral(" = ?");
        values << value;
    }
    const QString search = query.search.value_or(QString()).trimmed();
    if (!search.isEmpty() && !m_config.searchColumns.isEmpty()) {
        QStringList likes;
        for (const QString &column : m_config.searchColumns) {
            likes << column + QStringLiteral(" LIKE ?");
            values << QStringLiteral("%") + search + QStringLiteral("%");
        }
        // AND binds tighter than OR, so without the brackets a match in the last search column
        // would bring in deleted rows and those of other establishments. Searching "ab" in two
        // columns binds "%ab%" twice.
        conditions << (likes.size() == 1 ? likes.first() : QStringLiteral("(") + likes.join(QStringLiteral(" OR ")) + QStringLiteral(")"));
    }
    PagedSelect select;
    select.table = m_config.table;
    select.where = conditions.join(QStringLiteral(" AND "));
    select.values = values;
    select.order = pageOrder(query.sortField, query.sortDirection);
    select.page = query.page;
    select.pageSize = query.pageSize;
    SqliteConnection *db = co_await m_owner.database();
    co_return select.run(*db);
}

} // namespace app
