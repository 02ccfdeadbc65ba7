#include "app/database/daos/pending_inscription_dao.h"

#include <QCoroTask>

namespace app {

PendingInscriptionDao::PendingInscriptionDao(AppDatabase &owner)
    : m_queue(owner, QStringLiteral("pending_inscriptions"))
{
}

QCoro::Task<qint64> PendingInscriptionDao::insert(QString clientUuid, std::optional<qint64> id,
                                                  std::optional<qint64> instanceId, QString kind,
                                                  QVariantMap payload) const
{
    const QVariantMap ownColumns{{QStringLiteral("kind"), kind}};
    co_return co_await m_queue.queuePayload(clientUuid, id, instanceId, payload, ownColumns);
}

QVariantMap PendingInscriptionDao::decodeRow(const QVariantMap &row)
{
    QVariantMap decoded = row;
    decoded.insert(QStringLiteral("payload"), PendingQueueTable::decodePayload(row.value(QStringLiteral("payload_json"))));
    return decoded;
}

QCoro::Task<QList<QVariantMap>> PendingInscriptionDao::getPending() const
{
    const auto rows = co_await m_queue.pendingRows();
    co_return PendingQueueTable::decodeRows(rows, &decodeRow);
}

QCoro::Task<QList<QVariantMap>> PendingInscriptionDao::getFailed() const
{
    const auto rows = co_await m_queue.failedRows();
    co_return PendingQueueTable::decodeRows(rows, &decodeRow);
}

QCoro::Task<qint64> PendingInscriptionDao::countPending() const
{
    const QStringList statuses{QStringLiteral("pending"), QStringLiteral("error")};
    co_return co_await m_queue.count(statuses);
}

QCoro::Task<void> PendingInscriptionDao::deleteSyncedOlderThan() const
{
    co_await m_queue.deleteSyncedOlderThanDays(7);
}

} // namespace app
