#pragma once

#include "app/services/http/http_request.h"
#include "app/services/sync/sync_exchange.h"
#include "app/services/sync/sync_fence.h"
#include "app/utils/row_shape.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <exception>

#include <functional>
#include <optional>

namespace app {

class SqliteConnection;
class SyncedTable;

// The write of one server row on a connection held by the caller, without
// suspending (it runs inside the id swap's transaction).
using ServerRowWrite = std::function<void(SqliteConnection &db)>;
// Prepares that write from the back end's answer to a push: whatever has to
// wait (a key from the secure store) happens here, before the transaction.
using ServerRowWriter = std::function<QCoro::Task<ServerRowWrite>(QJsonObject json)>;

// Which pass a pending row is in.
enum class PushKind { Deletion, Update, Creation };

// What one pending row becomes on the wire.
struct PushPlan
{
    HttpRequest request;
    // The failure log's item label.
    QString label;
    // Accepted: the server's row replaces the local one, or the local row is
    // removed (the back end lists it under its own id later).
    bool removeOnSuccess = false;
    // The failure log's category; empty: the step's key.
    QString category;
    // Further requests of the same row, sent in order once the main one was
    // accepted; the first one not accepted is the row's answer. A path
    // segment that is the row's id goes to the id the row took (a creation's
    // server id).
    QList<HttpRequest> then;
};

// How one table's step departs from the common push/pull pattern. Every
// text here is fixed in code.
struct TableSyncConfig
{
    // Step key: status values are "syncing_<key>", "pulling_<key>",
    // "pushing_<key>"; also the failure log's category.
    QString key;
    QString resource;  // "/classes"
    QString label;     // "classes", for diagnostics
    const SyncedTable *table = nullptr;
    // Writes one server row (synced) through the table's typed DAO; with
    // `fromServer` the conflict rule decides.
    std::function<QCoro::Task<void>(QJsonObject json, bool fromServer)> store;
    // Writes a page of server rows in one unit of work, each under the
    // conflict rule; per row, the text of its failure (empty: written or
    // kept). Absent: the pull and the refresh store row by row.
    std::function<QCoro::Task<QStringList>(QList<QJsonObject> rows, bool fromServer)> storePage;

    // What every row of a pulled, refreshed or reconciled page must hold
    // (its record's shape; at least a server id). A page with one row that
    // does not fit is refused whole and the step ends failed.
    RowShape rows;

    bool pullFirst = false;
    // False: no paged pull; the reconciliation, which stores every row it
    // lists, is the step's only read.
    bool pull = true;
    // False: the table holds copies of the back end only; the step sends
    // nothing (no push phase).
    bool push = true;
    int pullPageSize = 50;
    // Extra query items of the pull ("sort_field" ...).
    QList<QPair<QString, QString>> pullQuery;
    // The pull names the run's establishment ("instance_id"); false for a
    // list that spans every establishment.
    bool pullWithInstance = true;
    bool reconcile = false;
    int reconcilePageSize = 200;
    // An update of a row that never reached the back end becomes a create.
    bool updateAsksLocalOnly = true;
    // Rows created here (id not above 0) in a run of the push go out this
    // many at a time, each answer handled as it comes; 1: one after the
    // other. Deletions and updates always go one after the other.
    int createsInFlight = 1;
    // Push failures enter the failure log.
    bool recordFailures = false;
    // A failure escaping the step ends the whole run.
    bool stopsRun = false;
    // Writes the back end's answer to a push in place of the local row;
    // the references to the row follow from the schema.
    ServerRowWriter serverRowWriter;
    // Sees the whole answer to an accepted change of row `id` before it is
    // stored (a value the answer carries beside its row).
    std::function<void(qint64 id, const QJsonObject &body)> acceptedAnswer;
    // A deletion the back end refused brings the row back (live, refused).
    bool refusedDeletionRestores = false;
    // Work of the step's own after the rows were pushed and before the
    // pull (what hangs on the rows but is no row of the table), under the
    // run's fence.
    std::function<QCoro::Task<void>(SyncFence fence)> afterPush;
    // Work of the step's own once its rows were pushed and read (what
    // hangs on rows the reconciliation may have settled), under the run's
    // fence.
    std::function<QCoro::Task<void>(SyncFence fence)> afterRun;
    // Removes a deleted row that never reached the back end, with what
    // hangs on it; absent: the row alone.
    std::function<QCoro::Task<void>(qint64 id)> removeLocalRow;

    // --- Rows that live in lists of a parent row ("/classes/{id}/matieres") ---
    // The list a row belongs to: its creation is looked up there again.
    // Absent: `resource`.
    std::function<QString(const QVariantMap &row)> rowResource;
    // The lists the pull reads instead of `resource` (one per parent row of
    // the establishment); an answer without paging holds the whole list.
    std::function<QCoro::Task<QStringList>(std::optional<qint64> instanceId)> pullLists;
    // A creation's answer lists the rows it made, this one first.
    bool answerListsCreatedRow = false;
    // A creation carries only part of the row: once the back end's copy is
    // adopted, the row as kept here (see `serverRow`) goes out as an update
    // under the server's id.
    bool updateAfterCreate = false;

    // --- The push-then-refresh shape (set `refresh` to use it) ---
    // Builds the request of one pending row; none leaves the row out of this
    // run (the hook records or removes it as it needs). Absent: the row's
    // columns as JSON on `resource`.
    std::function<QCoro::Task<std::optional<PushPlan>>(QVariantMap row, PushKind kind)> planPush;
    // Instead of the paged pull: the table's list, each row stored under the
    // conflict rule; a paged list is read to its last page and then
    // reconciled (what it no longer holds is marked deleted, never local
    // work). Absent: the pull above.
    struct Refresh
    {
        QString resource; // empty: `resource`
        // 0: no paging parameters, the answer is the whole list (`storeData`
        // does its own reconciling).
        int pageSize = 100;
        QList<QPair<QString, QString>> query;
        bool withInstance = true;
        // Stores the answer's data; absent: each row through `store`.
        std::function<QCoro::Task<void>(QJsonValue data)> storeData;
    };
    QList<Refresh> refresh;
    bool refreshFirst = false;
    // No deletion pass; or deletions removed locally, never sent.
    bool pushDeletions = true;
    bool purgeDeletions = false;
    // Every pending row goes out as a creation (rows never updated).
    bool alwaysCreate = false;
    // Refusals stay pending and are only written to the console.
    bool refusalStaysPending = false;
    // A failure anywhere ends the step: "❌ SyncService: <operation> - <error>",
    // and with a module, "Erreur module <module>" in the failure log.
    QString operation;
    QString module;
    QString successLine;
    // Console words of the per-row outcome lines ("banque").
    QString outcomeNoun;
    // Marks a row synced after an accepted push without a row in the answer.
    std::function<QCoro::Task<void>(qint64 id)> markSynced;
    // The stored form of the server's answer to a push (absent: as sent).
    std::function<QJsonObject(const QVariantMap &row, QJsonObject data)> serverRow;
    // The local id that stored form takes (absent: its "id").
    std::function<std::optional<qint64>(const QJsonObject &json)> serverRowId;

    // --- Departures of single tables ---
    // Where the run's progress stands as the step starts and once it has
    // ended; -1 leaves it.
    int progressAtStart = -1;
    int progressAtEnd = -1;
    // The "pushing_<key>"/"pulling_<key>" statuses; without them the step
    // shows "syncing_<key>" throughout.
    bool phaseStatuses = true;
    // A pulled row whose local twin waits to be sent is left for its push;
    // false: the conflict rule alone decides (a strictly newer copy wins).
    bool pullLeavesPendingRows = true;
    // A failure of the push or the pull as a whole (a table that cannot be
    // read, a list that is not one) escapes the step instead of being logged.
    bool failuresEscape = false;
    // The answer to an update saying the back end no longer has the row: it
    // is created again. Empty: never; the answer is judged as any other.
    std::function<bool(const SyncExchange::Answer &)> missingOnServer = &SyncExchange::notFound;
    // The answer to a creation saying the back end holds that row already:
    // its copy is looked up by the table's match and adopted. Empty: a 409
    // or 422 to a creation that carried the table's sent key.
    std::function<bool(const SyncExchange::Answer &)> alreadyExists;
    // Whether a row never reached the back end: it is created, not updated,
    // and its deletion only removes it here. Absent: the table's rule.
    std::function<QCoro::Task<bool>(QVariantMap row)> localOnly;
    // Sees the answer to each of a plan's `then` requests (`id`: the row's
    // id now) before it is judged: what that answer settles on the row.
    std::function<QCoro::Task<void>(qint64 id, SyncExchange::Answer answer)> thenAnswered;
    // A pulled row naming no establishment is the run's (the list was asked
    // for it).
    bool pullNamesInstance = false;
};

template<class Dao, class Record>
QCoro::Task<void> storeServerRecord(const Dao *dao, QJsonObject json, bool fromServer)
{
    co_await dao->insertOrUpdate(Record::fromJson(json), true, fromServer);
}

template<class Dao, class Record>
std::function<QCoro::Task<void>(QJsonObject, bool)> storeWith(const Dao *dao)
{
    return [dao](QJsonObject json, bool fromServer) {
        return storeServerRecord<Dao, Record>(dao, std::move(json), fromServer);
    };
}

// A prepared write that needs nothing more.
inline QCoro::Task<ServerRowWrite> readyWrite(ServerRowWrite write)
{
    co_return write;
}

template<class Dao, class Record>
ServerRowWriter writerWith(const Dao *dao)
{
    return [dao](QJsonObject json) {
        const Record record = Record::fromJson(json);
        return readyWrite([dao, record](SqliteConnection &db) { dao->insertOrUpdateOn(db, record, true, false); });
    };
}

// The part of a table's config its DAO gives: the table, its store of a
// server row and its writer of one inside a unit of work.
template<class Dao, class Record>
TableSyncConfig daoTableConfig(const Dao *dao, QString key, QString resource, QString label)
{
    TableSyncConfig c;
    c.key = std::move(key);
    c.resource = std::move(resource);
    c.label = std::move(label);
    c.table = &dao->table();
    c.store = storeWith<Dao, Record>(dao);
    c.serverRowWriter = writerWith<Dao, Record>(dao);
    return c;
}

// A prepared write from a synchronous one that takes the server's row.
inline ServerRowWriter writerOfJson(std::function<void(SqliteConnection &db, QJsonObject json)> write)
{
    return [write](QJsonObject json) {
        return readyWrite([write, json](SqliteConnection &db) { write(db, json); });
    };
}

template<class Dao, class Record>
QCoro::Task<QStringList> storeServerPage(const Dao *dao, QList<QJsonObject> rows, bool fromServer)
{
    QStringList failures;
    QList<Record> records;
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        failures.append(QString());
        try {
            records.append(Record::fromJson(rows.at(i)));
            positions.append(i);
        } catch (const std::exception &e) {
            failures[i] = QString::fromUtf8(e.what());
        }
    }
    const auto outcomes = co_await dao->insertOrUpdatePage(std::move(records), true, fromServer);
    for (qsizetype k = 0; k < outcomes.size() && k < positions.size(); ++k)
        failures[positions.at(k)] = outcomes.at(k).error;
    co_return failures;
}

// The page form of storeWith, for DAOs with insertOrUpdatePage.
template<class Dao, class Record>
std::function<QCoro::Task<QStringList>(QList<QJsonObject>, bool)> storePageWith(const Dao *dao)
{
    return [dao](QList<QJsonObject> rows, bool fromServer) {
        return storeServerPage<Dao, Record>(dao, std::move(rows), fromServer);
    };
}

} // namespace app
