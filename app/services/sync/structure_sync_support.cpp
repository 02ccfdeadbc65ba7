/*
 * Ties the run's context to SyncExchange, so that the structure steps need not fetch the
 * connection or the client themselves. After send(), adoptServerRow() brings an accepted push into
 * the local table and refuse() keeps a refusal on its row. Both obtain the database connection
 * asynchronously and leave the SQL for it to SyncExchange.
 */
#include "app/services/sync/structure_sync_support.h"

#include "app/database/app_database.h"
#include "app/database/daos/synced_table.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/http/http_request.h"
#include "app/services/http/token_source.h"
#include "app/services/sync/sync_rest_client.h"

namespace app {

StructureSyncSupport::StructureSyncSupport(SyncStepContext context)
    : m_context(context)
{
}

SyncFence StructureSyncSupport::runFence() const
{
    return m_context.client.runFence();
}

bool StructureSyncSupport::isOnline() const
{
    // Without a connectivity service the run counts as offline.
    const ConnectivityService *connectivity = m_context.client.connectivity();
    return connectivity && connectivity->canUseRemoteApi();
}

QCoro::Task<bool> StructureSyncSupport::hasToken() const
{
    TokenSource *session = m_context.client.session();
    // With no session there is no token to look for, so the caller is not held back; only a
    // session that yields an empty token answers false.
    if (!session)
        co_return true;
    const QString token = co_await session->getToken();
    co_return !token.isEmpty();
}

QUrlQuery StructureSyncSupport::pageQuery(int page, std::optional<qint64> instanceId, bool byNom)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("page"), QString::number(page));
    query.addQueryItem(QStringLiteral("per_page"), QStringLiteral("50"));
    if (byNom) {
        query.addQueryItem(QStringLiteral("sort_field"), QStringLiteral("nom"));
        query.addQueryItem(QStringLiteral("sort_direction"), QStringLiteral("asc"));
    }
    if (instanceId)
        query.addQueryItem(QStringLiteral("instance_id"), QString::number(*instanceId));
    return query;
}

QCoro::Task<StructureSyncSupport::Answer> StructureSyncSupport::send(QByteArray method, QString path,
                                                                      QJsonObject body, QUrlQuery query)
{
    Answer answer = co_await SyncExchange::send(m_context.client, SyncExchange::request(method, path, body, query),
                                                QStringLiteral("la synchronisation"));
    // An exchange without an answer is not a failure of the row: success is set to true here, over
    // what the error mapping put in the result.
    if (answer.unanswered())
        answer.result.insert(QStringLiteral("success"), true);
    co_return answer;
}

QCoro::Task<void> StructureSyncSupport::replaceLocalRow(QString table, QVariant oldId, QVariant newId,
                                                        SyncExchange::RowWrite writeServerRow) const
{
    SqliteConnection *db = co_await m_context.database.database();
    SyncExchange::replaceLocalRow(*db, table, oldId, newId, writeServerRow);
}

QCoro::Task<void> StructureSyncSupport::adoptServerRow(const SyncedTable &table, qint64 localId, QJsonObject server,
                                                       QJsonValue instanceId, WriteJson write) const
{
    const auto serverId = SyncExchange::jsonId(server.value(QStringLiteral("id")));
    if (!serverId) {
        co_await table.markAsSynced(localId);
        co_return;
    }
    // Filled in only when the key is absent, so an instance_id listed as null stays null. This
    // must come before the lambda below, which takes its own copy of the row.
    if (!server.contains(QStringLiteral("instance_id")) && !instanceId.isNull() && !instanceId.isUndefined())
        server.insert(QStringLiteral("instance_id"), instanceId);
    const SyncExchange::RowWrite writeServerRow = [write, server](SqliteConnection &db) { write(db, server); };
    // A local row 7 answered with id 42 ends up as row 42, and what referred to 7 then refers to
    // 42.
    co_await replaceLocalRow(table.config().table, localId, *serverId, writeServerRow);
}

QCoro::Task<void> StructureSyncSupport::refuse(QString table, QVariant id, QString label, QString category,
                                               Answer answer) const
{
    SqliteConnection *db = co_await m_context.database.database();
    QVariantMap result = answer.result;
    // An empty message is removed instead of passed on, so the failure log gets no message rather
    // than a blank one.
    if (result.value(QStringLiteral("message")).toString().isEmpty())
        result.remove(QStringLiteral("message"));
    SyncExchange::refuse(*db, m_context.service, table, id, label, category, result);
}

} // namespace app
