#pragma once

#include "app/database/daos/waiting_author.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace app {

class AppDatabase;
class SqliteConnection;

// The statements of one pending-operation queue table (client_uuid,
// payload_json, sync_status, sync_error, instance_id, created_at,
// synced_at). The queue stores name their operations and add their own
// columns (kind, operation, target_id).
//
// A row is "syncing" from just before its request until its answer is
// settled (the same in-flight notion as the synchronised tables). Rows
// found "syncing" that no push of this process holds were left by a crash
// or a kill: they are listed with the pending rows as they stand, and their
// push takes the back end's "already exists" (409) for that client_uuid as
// the operation having arrived.
class PendingQueueTable
{
public:
    static constexpr int kMaxErrorLength = 500;

    enum class Outcome { Synced, Failed, Error };
    struct Classified
    {
        Outcome outcome;
        QString message;
    };
    // The result map of a push, judged by WriteOutcome's one rule: accepted
    // -> synced; refused (any 4xx but 401, 408, 429) -> failed for good
    // ("validation" by default); anything else -> error, retried
    // ("sync_failed" by default). For a row that was in flight ("syncing"
    // when listed), 409 -> synced.
    static Classified classifyPush(const QVariantMap &result, bool wasInFlight = false);

    PendingQueueTable(AppDatabase &owner, QString table);

    const QString &table() const { return m_table; }
    QCoro::Task<SqliteConnection *> connection() const;

    // The explicit establishment, else the signed-in one; throws
    // NoEstablishmentError without either.
    static qint64 requireInstance(std::optional<qint64> explicitInstanceId);
    static QString cutMessage(const QString &message);
    // The payload_json as a map; empty for null, invalid JSON or a non-object.
    static QVariantMap decodePayload(const QVariant &payloadJson);
    using RowDecoder = QVariantMap (*)(const QVariantMap &);
    static QList<QVariantMap> decodeRows(const QList<QVariantMap> &rows, RowDecoder decode);

    // The row id of an operation: `proposed` when free or held by the same
    // operation (re-queued, it keeps its row), else a temporary id
    // (TemporaryIds), unique even for operations queued within one second.
    QCoro::Task<qint64> freeRowId(std::optional<qint64> proposed, QString clientUuid) const;
    // INSERT OR REPLACE of the given columns; returns the row id.
    QCoro::Task<qint64> insert(QVariantMap columns) const;
    // Queues a pending payload under a free row id (see freeRowId), with
    // the store's own columns; returns that id. Throws NoEstablishmentError
    // without an establishment.
    QCoro::Task<qint64> queuePayload(QString clientUuid, std::optional<qint64> id, std::optional<qint64> instanceId,
                                     QVariantMap payload, QVariantMap ownColumns = {}) const;
    // Rows of the establishment (none: the signed-in one) in "pending" or
    // "error", and those an earlier process left "syncing", oldest first;
    // none without an establishment; of `author` (by default any).
    QCoro::Task<QList<QVariantMap>> pendingRows(std::optional<qint64> instanceId = std::nullopt,
                                                WaitingAuthor author = WaitingAuthor::anyone()) const;
    // Refused rows of the signed-in establishment, oldest first.
    QCoro::Task<QList<QVariantMap>> failedRows() const;
    QCoro::Task<qint64> count(QStringList statuses) const;

    QCoro::Task<void> markSyncing(qint64 id) const;
    QCoro::Task<void> markSynced(qint64 id) const;
    QCoro::Task<void> markError(qint64 id, QString message) const;
    QCoro::Task<void> markFailed(qint64 id, QString message) const;
    // A refused row back to "pending"; its last error stays for display.
    // Returns false when the row is not "failed".
    QCoro::Task<bool> retryFailed(qint64 id) const;
    // "syncing" rows of the signed-in establishment that the signed-in user
    // may send back to "pending", except the ids given and those that a push
    // of this process is working on.
    QCoro::Task<int> resetStuckSyncing(QSet<qint64> inFlightIds) const;
    QCoro::Task<void> deleteSyncedOlderThan(QString threshold) const;
    QCoro::Task<void> deleteSyncedOlderThanDays(int days) const;
    QCoro::Task<void> deleteById(qint64 id) const;

    // The operation-queue layout (operation, optional target_id): the row is
    // filed under the explicit or the signed-in establishment, refused
    // without one. A client_uuid already queued is replaced.
    QCoro::Task<qint64> enqueueOperation(QString clientUuid, std::optional<qint64> instanceId, QString operation,
                                         QVariantMap payload) const;
    QCoro::Task<QList<QVariantMap>> pendingOperations(bool withTargetId) const;
    static QVariantMap decodeOperationRow(const QVariantMap &row, bool withTargetId);

private:
    // The columns every queued row starts with: pending, no error, not synced.
    static QVariantMap newRowColumns(const QString &clientUuid, qint64 instanceId, const QVariantMap &payload);
    QCoro::Task<void> mark(qint64 id, QString status, QVariant error, bool stamp) const;
    QSet<qint64> inFlightHere(const SqliteConnection &db) const;

    AppDatabase &m_owner;
    QString m_table;
};

} // namespace app
