#pragma once

#include "app/database/daos/pending_queue_table.h"

namespace app {

// The queue of tuition payments saved locally and not yet accepted by the
// back end (pending_paiements_scolarite).
class PendingPaiementScolariteDao
{
public:
    explicit PendingPaiementScolariteDao(AppDatabase &owner);

    // Queues the payment and returns its row id: `id` when free, else a new
    // temporary id (TemporaryIds), so that two payments
    // queued within one second both stay. Throws NoEstablishmentError
    // without an establishment.
    QCoro::Task<qint64> insert(QString clientUuid, std::optional<qint64> id, std::optional<qint64> instanceId,
                               QVariantMap payload) const;
    QCoro::Task<QList<QVariantMap>> getPending() const;
    // Payments the back end refused, with their error, for display and retry.
    QCoro::Task<QList<QVariantMap>> getFailed() const;
    // "pending", "error" and "syncing".
    QCoro::Task<qint64> countPending() const;
    QCoro::Task<void> markSyncing(qint64 id) const { return m_queue.markSyncing(id); }
    QCoro::Task<void> markSynced(qint64 id) const { return m_queue.markSynced(id); }
    QCoro::Task<void> markError(qint64 id, QString message) const { return m_queue.markError(id, message); }
    QCoro::Task<void> markFailed(qint64 id, QString message) const { return m_queue.markFailed(id, message); }
    QCoro::Task<bool> retryFailed(qint64 id) const { return m_queue.retryFailed(id); }
    QCoro::Task<int> resetStuckSyncing(QSet<qint64> inFlightIds) const { return m_queue.resetStuckSyncing(inFlightIds); }
    QCoro::Task<void> deleteSyncedOlderThan() const;

    static QVariantMap decodeRow(const QVariantMap &row);

private:
    PendingQueueTable m_queue;
};

} // namespace app
