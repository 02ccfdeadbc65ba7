#pragma once

#include "app/database/daos/pending_queue_table.h"

namespace app {

// The grades feature offline: subject lists, grids and form data kept as
// JSON documents under keys, and the queue of marks saved offline.
class NoteDao
{
public:
    explicit NoteDao(AppDatabase &owner);

    QCoro::Task<void> upsertListCache(QString key, qint64 classeId, QVariant document, qint64 groupeId,
                                      std::optional<qint64> instanceId, qint64 matiereId,
                                      std::optional<QString> option, QString session) const;
    // The stored document, whatever its kind; none without an entry.
    QCoro::Task<std::optional<QVariant>> getListCache(QString key) const;
    QCoro::Task<bool> updateListCacheData(QString key, QVariant document) const;
    QCoro::Task<void> clearFormDataCaches(std::optional<qint64> instanceId = std::nullopt) const;

    // Throws NoEstablishmentError when neither given nor signed in.
    QCoro::Task<qint64> enqueuePending(QString clientUuid, std::optional<qint64> instanceId, QString operation,
                                       QVariantMap payload) const;
    QCoro::Task<QList<QVariantMap>> getPending() const { return m_queue.pendingOperations(false); }
    QCoro::Task<void> markPendingSyncing(qint64 id) const { return m_queue.markSyncing(id); }
    QCoro::Task<void> markPendingSynced(qint64 id) const { return m_queue.markSynced(id); }
    QCoro::Task<void> markPendingError(qint64 id, QString message) const { return m_queue.markError(id, message); }
    static QVariantMap decodePendingRow(const QVariantMap &row) { return PendingQueueTable::decodeOperationRow(row, false); }

private:
    AppDatabase &m_owner;
    PendingQueueTable m_queue;
};

} // namespace app
