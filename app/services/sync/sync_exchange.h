#pragma once

#include <QByteArray>
#include "app/database/daos/synced_table_config.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <QVariantMap>

#include "app/utils/write_outcome.h"

#include <exception>
#include <functional>
#include <optional>

namespace app {

class SqliteConnection;
class SyncRestClient;
class SyncService;
struct HttpRequest;

// What every step family does the same way with the back end and the local
// rows: one request and the judgement of its answer, the replacement of a
// row made here by the back end's (with the references to it) in one
// transaction, and a refusal kept on its row.
class SyncExchange
{
public:
    struct Answer
    {
        int status = 0;
        // False when the request never reached the back end (no answer,
        // or a network failure).
        bool reached = false;
        // success, message, data, errors, error, status_code, pagination,
        // pendingSync
        QVariantMap result;
        QJsonValue data;
        // The answer's body as sent, when it was an object.
        QJsonObject body;
        // The envelope's own texts (message, error, field messages).
        QString serverText;
        // The one judgement of this answer, as screens and services see it:
        // saved (2xx with success true), kept locally (not reached, 408,
        // 429, 5xx), refused (other 4xx, or success false), needs a sign-in
        // (401).
        WriteOutcome write;

        bool saved() const { return write.saved(); }
        bool refused() const { return write.refused(); }
        // Kept locally because the back end was not reached; an answer that
        // only defers (408, 429, 5xx, 401) is not this.
        bool unanswered() const { return !reached; }
        QString message() const { return result.value(QStringLiteral("message")).toString(); }
        // "last_page" at the top level or in the paging block; 1 when absent.
        int lastPage() const;
    };
    // Writes the back end's row on the connection it is given, without
    // suspending (it runs inside the swap's transaction).
    using RowWrite = std::function<void(SqliteConnection &db)>;

    static HttpRequest request(QByteArray method, QString path, QJsonObject body = {}, QUrlQuery query = {});
    // `action` ends the connection message ("Erreur de connexion lors de ...").
    static QCoro::Task<Answer> send(SyncRestClient &client, HttpRequest request, QString action);

    // In one transaction, without suspending: when `oldId` is set and
    // differs from `newId`, everything that names `oldId` of `table`
    // (columns, cached JSON and queued payloads, as the schema declares
    // them) takes `newId` and the old row goes; then `writeServerRow` writes
    // the back end's row. A failure anywhere leaves every row as it was.
    static void replaceLocalRow(SqliteConnection &db, const QString &table, const QVariant &oldId,
                                const QVariant &newId, const RowWrite &writeServerRow);
    // Several such swaps of one table in one transaction: all land, or none.
    struct RowSwap
    {
        QVariant oldId;
        QVariant newId;
        RowWrite writeServerRow;
    };
    static void replaceLocalRows(SqliteConnection &db, const QString &table, const QList<RowSwap> &swaps);
    // The pending changes of `table` that can go now: a row naming a row
    // still under its temporary id waits until that row has its server id.
    static QList<QVariantMap> readyToSend(const QString &table, const QList<QVariantMap> &rows);
    // The back end's copy of a creation sent from here: looked up in the
    // resource's list of the establishment by the table's declared match.
    struct CreatedCopy
    {
        enum class State {
            Found,
            Absent,  // every page listed, no copy
            Unknown, // no usable answer: nothing can be concluded
        };
        State state = State::Unknown;
        QJsonObject row;
        // Found by the natural key: its columns are the copy's by definition.
        bool byNaturalKey = false;
        // Unknown because the back end did not answer for now (no answer,
        // 5xx, 408, 429, 401), rather than refusing the lookup.
        bool deferred = false;
    };
    // By the key the row was sent with; when that key finds nothing (or the
    // back end lists rows without it: it does not keep it), by the natural
    // key, every other value of `sent` (the creation's body) that the copy
    // lists being equal too.
    static QCoro::Task<CreatedCopy> findCreatedCopy(SyncRestClient &client, QString resource,
                                                    SyncedTableConfig::CreateMatch match, QVariantMap row,
                                                    std::optional<qint64> instanceId, QJsonObject sent = {});
    // The row with the key its creation is sent with; a fresh one when it
    // has none (rows written before their table kept one). No key declared:
    // the row as it is.
    static QVariantMap withSentKey(QVariantMap row, const QString &sentKey);
    // Before a creation's request, and committed before it leaves: the row
    // is in flight ("syncing") and keeps the key it is sent with. Runs on
    // the caller's connection, inside its transaction when one is open.
    static void markInFlight(SqliteConnection &db, const QString &table, const QString &sentKey,
                             const QVariantMap &row);
    // An in-flight row whose creation did not reach the back end waits again.
    static void markWaitingAgain(SqliteConnection &db, const QString &table, const QVariant &id);

    // The refusal stays on the row ("error") and enters the failure log.
    static void refuse(SqliteConnection &db, SyncService &service, const QString &table, const QVariant &id,
                       const QString &label, const QString &category, QVariantMap result);

    // The back end no longer has what was asked for.
    static bool notFound(const Answer &answer) { return answer.status == 404; }
    // "Already there" as a back end says it to a creation.
    static bool alreadyThere(const Answer &answer) { return answer.status == 409 || answer.status == 422; }

    // Integer value of an id; 0 when absent or not a whole number.
    static qint64 idOf(const QVariant &value);
    static std::optional<qint64> jsonId(const QJsonValue &value);
    static void log(const QString &line);
    // The text of a failure, for the console lines.
    static QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }
};

} // namespace app
