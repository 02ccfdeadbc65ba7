#pragma once

#include "app/database/daos/pending_queue_table.h"

namespace app {

// Class rankings offline: the last answer per class, group, session and
// option, and the queue of ranking changes that the rankings service replays.
class ClassementResultatDao
{
public:
    explicit ClassementResultatDao(AppDatabase &owner);

    QCoro::Task<void> upsertListCache(QString key, qint64 classeId, qint64 groupeId, std::optional<qint64> instanceId,
                                      std::optional<QString> option, QList<QVariantMap> rows, QString session,
                                      std::optional<QVariantMap> statistics) const;
    // {rows, statistics, cached_at}; none without an entry.
    QCoro::Task<std::optional<QVariantMap>> getListCache(QString key) const;

    QCoro::Task<QList<QVariantMap>> getPending() const { return m_queue.pendingOperations(true); }
    QCoro::Task<void> markPendingSyncing(qint64 id) const { return m_queue.markSyncing(id); }
    QCoro::Task<void> markPendingSynced(qint64 id) const { return m_queue.markSynced(id); }
    QCoro::Task<void> markPendingError(qint64 id, QString message) const { return m_queue.markError(id, message); }
    static QVariantMap decodePendingRow(const QVariantMap &row) { return PendingQueueTable::decodeOperationRow(row, true); }

private:
    AppDatabase &m_owner;
    PendingQueueTable m_queue;
};

} // namespace app
