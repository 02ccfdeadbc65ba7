#pragma once

#include "app/database/daos/pending_queue_table.h"

namespace app {

// The queue of enrolments saved locally and not yet accepted by the back
// end (pending_inscriptions).
class PendingInscriptionDao
{
public:
    explicit PendingInscriptionDao(AppDatabase &owner);

    // Queues the operation and returns its row id: `id` when free, else a new
    // temporary id (TemporaryIds), so that two
    // operations queued within one second both stay. Throws
    // NoEstablishmentError without an establishment.
    QCoro::Task<qint64> insert(QString clientUuid, std::optional<qint64> id, std::optional<qint64> instanceId,
                               QString kind, QVariantMap payload) const;
    QCoro::Task<QList<QVariantMap>> getPending(WaitingAuthor author = WaitingAuthor::anyone()) const;
    // Rows the back end refused, with their error, for display and retry.
    QCoro::Task<QList<QVariantMap>> getFailed() const;
    QCoro::Task<qint64> countPending() const;
    QCoro::Task<void> markSyncing(qint64 id) const { return m_queue.markSyncing(id); }
    QCoro::Task<void> markSynced(qint64 id) const { return m_queue.markSynced(id); }
    QCoro::Task<void> markError(qint64 id, QString message) const { return m_queue.markError(id, message); }
    QCoro::Task<void> markFailed(qint64 id, QString message) const { return m_queue.markFailed(id, message); }
    QCoro::Task<bool> retryFailed(qint64 id) const { return m_queue.retryFailed(id); }
    QCoro::Task<int> resetStuckSyncing(QSet<qint64> inFlightIds) const { return m_queue.resetStuckSyncing(inFlightIds); }
    QCoro::Task<void> deleteSyncedOlderThan() const;
    QCoro::Task<void> deleteById(qint64 id) const { return m_queue.deleteById(id); }

    // Queues an operation under an id its caller reserved, on a connection
    // the caller holds (inside its unit of work), without suspending. A
    // plain insert: an id already queued fails instead of replacing that row.
    void insertOn(SqliteConnection &db, qint64 id, const QString &clientUuid, qint64 instanceId, const QString &kind,
                  const QByteArray &payloadJson, const QString &createdAt) const;
    // The row queued under that client uuid, decoded; none when there is none.
    QCoro::Task<std::optional<QVariantMap>> byClientUuid(QString clientUuid) const;
    // Replaces the stored payload of a row (the batch a student left).
    QCoro::Task<void> updatePayload(qint64 id, QByteArray payloadJson) const;
    QCoro::Task<SqliteConnection *> connection() const { return m_queue.connection(); }

    static QVariantMap decodeRow(const QVariantMap &row);

private:
    PendingQueueTable m_queue;
};

} // namespace app
