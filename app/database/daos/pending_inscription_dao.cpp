/*
 * Keeps a queue of enrolments in pending_inscriptions and leaves nearly all of the work to the
 * PendingQueueTable it holds: id choice, status changes, counts and clean-up. What it adds is the
 * kind column, a lookup by client uuid and two direct writes. Rows read for a push, for display or
 * by uuid all pass through decodeRow, so callers find the payload as a map.
 */
#include "app/database/daos/pending_inscription_dao.h"

#include "app/database/sqlite/sqlite_connection.h"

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

void PendingInscriptionDao::insertOn(SqliteConnection &db, qint64 id, const QString &clientUuid, qint64 instanceId,
                                     const QString &kind, const QByteArray &payloadJson, const QString &createdAt) const
{
    // The literals repeat the starting state that PendingQueueTable gives its own rows: pending,
    // no error, not synced. pendingRows selects on that status, so another value here would keep
    // the row from being listed.
    db.execute(QStringLiteral("INSERT INTO pending_inscriptions (id, kind, client_uuid, payload_json, sync_status, "
                              "sync_error, instance_id, created_at, synced_at) VALUES (?, ?, ?, ?, 'pending', NULL, ?, ?, NULL)"),
               {id, kind, clientUuid, QString::fromUtf8(payloadJson), instanceId, createdAt});
}

QCoro::Task<std::optional<QVariantMap>> PendingInscriptionDao::byClientUuid(QString clientUuid) const
{
    SqliteConnection *db = co_await m_queue.connection();
    const auto rows =
        db->query(QStringLiteral("SELECT * FROM pending_inscriptions WHERE client_uuid = ? LIMIT 1"), {clientUuid});
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return decodeRow(rows.first());
}

QCoro::Task<void> PendingInscriptionDao::updatePayload(qint64 id, QByteArray payloadJson) const
{
    // Only the payload changes; the row keeps its status and client uuid. An id that is not in the
    // table updates nothing and raises no error.
    SqliteConnection *db = co_await m_queue.connection();
    db->execute(QStringLiteral("UPDATE pending_inscriptions SET payload_json = ? WHERE id = ?"),
                {QString::fromUtf8(payloadJson), id});
}

QVariantMap PendingInscriptionDao::decodeRow(const QVariantMap &row)
{
    // Starts from a copy of the whole row, so kind and the raw payload_json stay available beside
    // the decoded payload.
    QVariantMap decoded = row;
    decoded.insert(QStringLiteral("payload"), PendingQueueTable::decodePayload(row.value(QStringLiteral("payload_json"))));
    return decoded;
}

QCoro::Task<QList<QVariantMap>> PendingInscriptionDao::getPending(WaitingAuthor author) const
{
    const auto rows = co_await m_queue.pendingRows(std::nullopt, author);
    co_return PendingQueueTable::decodeRows(rows, &decodeRow);
}

QCoro::Task<QList<QVariantMap>> PendingInscriptionDao::getFailed() const
{
    const auto rows = co_await m_queue.failedRows();
    co_return PendingQueueTable::decodeRows(rows, &decodeRow);
}

QCoro::Task<qint64> PendingInscriptionDao::countPending() const
{
    // Rows in "syncing" are left out, so an enrolment leaves this count while its push runs and
    // returns if it ends in "error".
    const QStringList statuses{QStringLiteral("pending"), QStringLiteral("error")};
    co_return co_await m_queue.count(statuses);
}

QCoro::Task<void> PendingInscriptionDao::deleteSyncedOlderThan() const
{
    co_await m_queue.deleteSyncedOlderThanDays(7);
}

} // namespace app
