#include "app/database/daos/pending_paiement_scolarite_dao.h"

#include "app/database/daos/cache_values.h"
#include "app/database/daos/dao_values.h"
#include "app/utils/precise_date_time.h"

#include <QCoroTask>

namespace app {

PendingPaiementScolariteDao::PendingPaiementScolariteDao(AppDatabase &owner)
    : m_queue(owner, QStringLiteral("pending_paiements_scolarite"))
{
}

QCoro::Task<qint64> PendingPaiementScolariteDao::insert(QString clientUuid, std::optional<qint64> id,
                                                  std::optional<qint64> instanceId, QVariantMap payload) const
{
    const qint64 instance = PendingQueueTable::requireInstance(instanceId);
    const qint64 rowId = co_await m_queue.freeRowId(id, instance, clientUuid);
    const QVariantMap columns{
        {QStringLiteral("id"), rowId},
        {QStringLiteral("client_uuid"), clientUuid},
        {QStringLiteral("payload_json"), cachevalues::jsonText(payload)},
        {QStringLiteral("sync_status"), QStringLiteral("pending")},
        {QStringLiteral("sync_error"), QVariant()},
        {QStringLiteral("instance_id"), instance},
        {QStringLiteral("created_at"), daovalues::nowText()},
        {QStringLiteral("synced_at"), QVariant()},
    };
    co_await m_queue.insert(columns);
    co_return rowId;
}

QVariantMap PendingPaiementScolariteDao::decodeRow(const QVariantMap &row)
{
    QVariantMap decoded;
    for (const char *key : {"id", "client_uuid", "sync_status", "sync_error", "instance_id", "created_at", "synced_at"})
        decoded.insert(QString::fromLatin1(key), row.value(QString::fromLatin1(key)));
    decoded.insert(QStringLiteral("payload"), PendingQueueTable::decodePayload(row.value(QStringLiteral("payload_json"))));
    return decoded;
}

QCoro::Task<QList<QVariantMap>> PendingPaiementScolariteDao::getPending() const
{
    QList<QVariantMap> out;
    for (const QVariantMap &row : co_await m_queue.pendingRows())
        out << decodeRow(row);
    co_return out;
}

QCoro::Task<QList<QVariantMap>> PendingPaiementScolariteDao::getFailed() const
{
    QList<QVariantMap> out;
    for (const QVariantMap &row : co_await m_queue.failedRows())
        out << decodeRow(row);
    co_return out;
}

QCoro::Task<qint64> PendingPaiementScolariteDao::countPending() const
{
    const QStringList statuses{QStringLiteral("pending"), QStringLiteral("error"), QStringLiteral("syncing")};
    co_return co_await m_queue.count(statuses);
}

QCoro::Task<void> PendingPaiementScolariteDao::deleteSyncedOlderThan() const
{
    co_await m_queue.deleteSyncedOlderThan(PreciseDateTime::fromMicrosecondsSinceEpoch(PreciseDateTime::now().toMicrosecondsSinceEpoch() - 604800LL * 1000000).toIso());
}

} // namespace app
