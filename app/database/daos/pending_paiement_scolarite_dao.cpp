/*
 * Keeps a queue of tuition payments in pending_paiements_scolarite, with the storage, status
 * changes and clean-up done by the PendingQueueTable it holds. insert queues a payload with no
 * columns beyond the shared ones, and both listings pass their rows through decodeRow before
 * returning them.
 */
#include "app/database/daos/pending_paiement_scolarite_dao.h"

#include <QCoroTask>

namespace app {

PendingPaiementScolariteDao::PendingPaiementScolariteDao(AppDatabase &owner)
    : m_queue(owner, QStringLiteral("pending_paiements_scolarite"))
{
}

QCoro::Task<qint64> PendingPaiementScolariteDao::insert(QString clientUuid, std::optional<qint64> id,
                                                  std::optional<qint64> instanceId, QVariantMap payload) const
{
    co_return co_await m_queue.queuePayload(clientUuid, id, instanceId, payload);
}

QVariantMap PendingPaiementScolariteDao::decodeRow(const QVariantMap &row)
{
    // Builds the map from named columns instead of copying the row, so payload_json is dropped
    // once decoded. A column added to the table reaches callers only when it is listed here.
    QVariantMap decoded;
    for (const char *key : {"id", "client_uuid", "sync_status", "sync_error", "instance_id", "created_at", "synced_at"})
        decoded.insert(QString::fromLatin1(key), row.value(QString::fromLatin1(key)));
    decoded.insert(QStringLiteral("payload"), PendingQueueTable::decodePayload(row.value(QStringLiteral("payload_json"))));
    return decoded;
}

QCoro::Task<QList<QVariantMap>> PendingPaiementScolariteDao::getPending() const
{
    const auto rows = co_await m_queue.pendingRows();
    co_return PendingQueueTable::decodeRows(rows, &decodeRow);
}

QCoro::Task<QList<QVariantMap>> PendingPaiementScolariteDao::getFailed() const
{
    const auto rows = co_await m_queue.failedRows();
    co_return PendingQueueTable::decodeRows(rows, &decodeRow);
}

QCoro::Task<qint64> PendingPaiementScolariteDao::countPending() const
{
    // A payment whose push is running still counts as waiting until its answer settles it.
    const QStringList statuses{QStringLiteral("pending"), QStringLiteral("error"), QStringLiteral("syncing")};
    co_return co_await m_queue.count(statuses);
}

QCoro::Task<void> PendingPaiementScolariteDao::deleteSyncedOlderThan() const
{
    co_await m_queue.deleteSyncedOlderThanDays(7);
}

} // namespace app
