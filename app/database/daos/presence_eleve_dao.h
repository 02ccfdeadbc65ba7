/*
 * Gathers offline student attendance behind one class. Records, statistics and form data are
 * forwarded to m_records, roll-calls waiting to be sent go to m_queue, and the roll-call cache is
 * handled by the class itself through m_owner. The inline forwarders are not coroutines: they
 * return the inner task as it is.
 */
#pragma once

#include "app/database/daos/attendance_record_table.h"
#include "app/database/daos/pending_queue_table.h"

namespace app {

// Student attendance offline: the back end's records, the form and roll-call
// caches, and the queue of roll-calls saved while the back end was away.
class PresenceEleveDao
{
public:
    explicit PresenceEleveDao(AppDatabase &owner);

    QCoro::Task<void> upsertMany(QList<QVariantMap> records) const { return m_records.upsertMany(records); }
    QCoro::Task<QList<QVariantMap>> query(AttendanceRecordTable::Filter filter) const { return m_records.query(filter); }
    QCoro::Task<QVariantMap> statsSummary(std::optional<qint64> classeId, std::optional<QList<qint64>> classeIds,
                                          QString date, std::optional<qint64> instanceId) const
    {
        return m_records.statsSummary(classeId, classeIds, date, instanceId);
    }
    QCoro::Task<void> upsertFormDataCache(QVariantMap formData, qint64 instanceId) const
    {
        return m_records.upsertFormDataCache(formData, instanceId);
    }
    QCoro::Task<std::optional<QVariantMap>> getFormDataCache(qint64 instanceId) const
    {
        return m_records.getFormDataCache(instanceId);
    }

    // Use it for both upsertPointerCache and getPointerCache: the lookup compares the whole text,
    // so a key that differs in one part, such as a group left out, finds nothing.
    static QString pointerCacheKey(qint64 classeId, const QString &date, std::optional<qint64> groupeId = std::nullopt,
                                   std::optional<qint64> matiereId = std::nullopt,
                                   std::optional<QString> option = std::nullopt);
    // The key is not checked against the other arguments, which fill columns of their own;
    // getPointerCache looks at the key alone, so both must describe the same roll-call.
    QCoro::Task<void> upsertPointerCache(QString key, qint64 classeId, QVariantMap data, QString date,
                                         std::optional<qint64> groupeId, std::optional<qint64> instanceId,
                                         std::optional<qint64> matiereId, std::optional<QString> option) const;
    // An empty result may also mean that the read failed, since errors are logged and not thrown.
    QCoro::Task<std::optional<QVariantMap>> getPointerCache(QString key) const;

    // Queues a roll-call under its key: a key already queued is replaced.
    // Throws NoEstablishmentError when neither given nor signed in.
    QCoro::Task<qint64> enqueuePendingPointer(QString clientUuid, std::optional<qint64> instanceId,
                                              QVariantMap payload) const;
    QCoro::Task<QList<QVariantMap>> getPendingPointers() const { return m_queue.pendingOperations(false); }
    QCoro::Task<void> markPendingSyncing(qint64 id) const { return m_queue.markSyncing(id); }
    QCoro::Task<void> markPendingSynced(qint64 id) const { return m_queue.markSynced(id); }
    QCoro::Task<void> markPendingError(qint64 id, QString message) const { return m_queue.markError(id, message); }
    static QVariantMap decodePendingRow(const QVariantMap &row) { return PendingQueueTable::decodeOperationRow(row, false); }

private:
    // Held by reference, so the database object must outlive this DAO.
    AppDatabase &m_owner;
    AttendanceRecordTable m_records;
    PendingQueueTable m_queue;
};

} // namespace app
