/*
 * Carries out the exchanges the fee steps need for one table: it lists pending rows, sends
 * requests, and writes the outcome back to the local database. Answers decide the next move: a
 * success marks or replaces the row, a refusal is recorded on it. The service, client and table
 * are held by reference, so they must outlive this object.
 */
#include "app/services/sync/fee_sync_exchange.h"

#include "app/database/app_database.h"
#include "app/database/daos/synced_table.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/services/http/http_request.h"
#include "app/services/sync/sync_rest_client.h"

namespace app {

FeeSyncExchange::FeeSyncExchange(SyncService &service, SyncRestClient &client, const SyncedTable &table,
                                 QString category, QString action)
    : m_service(service)
    , m_client(client)
    , m_table(table)
    , m_category(std::move(category))
    , m_action(std::move(action))
{
}

QCoro::Task<FeeSyncExchange::Answer> FeeSyncExchange::send(QByteArray method, QString path, QJsonObject body,
                                                           QUrlQuery query) const
{
    Answer answer = co_await SyncExchange::send(m_client, SyncExchange::request(method, path, body, query), m_action);
    co_return answer;
}

SyncFence FeeSyncExchange::runFence() const
{
    return m_client.runFence();
}

QCoro::Task<QList<QVariantMap>> FeeSyncExchange::pendingRows(bool deletions) const
{
    // Both kinds are limited to the run's establishment, but only creations and updates pass
    // through the filter for refused rows; deletions are returned as read.
    const QList<QVariantMap> rows = co_await m_table.pendingRows(deletions, runFence().instanceId());
    if (deletions)
        co_return rows;
    co_return SyncExchange::readyToSend(m_table.config().table, rows);
}

QCoro::Task<bool> FeeSyncExchange::isOnServer(qint64 id) const
{
    // Negative ids are temporary local ones, so the table need not be asked. A positive id can
    // still be local only.
    if (id < 0)
        co_return false;
    const bool localOnly = co_await m_table.isLocalOnly(id);
    co_return !localOnly;
}

QCoro::Task<bool> FeeSyncExchange::pushDeletion(QString resource, QVariantMap row, QString label) const
{
    const qint64 id = SyncExchange::idOf(row.value(QStringLiteral("id")));
    // Zero means the row has no usable id to put in the path.
    if (id == 0)
        co_return false;
    const bool localOnly = co_await m_table.isLocalOnly(id);
    // The back end has nothing to delete here, so no request goes out and the result is false
    // although the row is gone.
    if (id < 0 || localOnly) {
        co_await m_table.deletePermanently(id);
        co_return false;
    }
    const Answer answer = co_await send("DELETE", resource + QLatin1Char('/') + QString::number(id));
    // Already gone on the server: the deletion holds.
    if (answer.saved() || answer.status == 404) {
        co_await m_table.markDeletedAndSynced(id);
        co_return true;
    }
    // An answer that is neither a success, a 404 nor a refusal leaves the row as it is.
    if (answer.refused())
        co_await refuse(id, label, answer);
    co_return false;
}

QCoro::Task<void> FeeSyncExchange::adopt(qint64 localId, qint64 serverId, SyncExchange::RowWrite write) const
{
    SqliteConnection *db = co_await m_table.owner().database();
    // No local row may name the temporary id once the server's is in place.
    const QVariant oldId = localId != 0 ? QVariant(localId) : QVariant();
    // A localId of 0 arrives as a null old id, meaning there is no local row to replace.
    SyncExchange::replaceLocalRow(*db, m_table.config().table, oldId, serverId, write);
}

QCoro::Task<void> FeeSyncExchange::refuse(qint64 id, QString label, Answer answer) const
{
    SqliteConnection *db = co_await m_table.owner().database();
    SyncExchange::refuse(*db, m_service, m_table.config().table, id, label, m_category, answer.result);
}

QCoro::Task<void> FeeSyncExchange::updateColumns(qint64 id, QVariantMap values) const
{
    SqliteConnection *db = co_await m_table.owner().database();
    SyncedTable::updateRow(*db, m_table.config().table, values, id);
}

} // namespace app
