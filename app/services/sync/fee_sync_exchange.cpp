#include "app/services/sync/fee_sync_exchange.h"

#include "app/database/app_database.h"
#include "app/database/daos/dao_values.h"
#include "app/database/daos/synced_table.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/services/rest/api_envelope.h"
#include "app/services/sync/sync_rest_client.h"
#include "app/services/sync/sync_service.h"

#include <QDebug>
#include <QJsonArray>

#include <stdexcept>

namespace app {

namespace {

// Everything the back end wrote in words, so that a test on its meaning
// does not depend on where it put it.
QString textsOf(const ApiEnvelope &envelope)
{
    QStringList parts;
    if (!envelope.message().isEmpty())
        parts << envelope.message();
    if (!envelope.error().isEmpty())
        parts << envelope.error();
    const QJsonObject errors = envelope.errors();
    for (auto it = errors.begin(); it != errors.end(); ++it) {
        if (it.value().isArray()) {
            for (const QJsonValue &item : it.value().toArray())
                parts << item.toString();
        } else {
            parts << it.value().toString();
        }
    }
    return parts.join(QLatin1Char('\n'));
}

} // namespace

bool FeeSyncExchange::Answer::accepted() const
{
    return answered && status >= 200 && status < 300 && result.value(QStringLiteral("success")) == QVariant(true);
}

bool FeeSyncExchange::Answer::refused() const
{
    return answered && SyncRestClient::isRefusal(status);
}

QString FeeSyncExchange::Answer::message() const
{
    return result.value(QStringLiteral("message")).toString();
}

QVariant FeeSyncExchange::Answer::data() const
{
    return result.value(QStringLiteral("data"));
}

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
    HttpRequest request;
    request.method = method;
    request.path = path;
    request.query = query;
    if (!body.isEmpty())
        request.withJson(body);
    const HttpResult result = co_await m_client.request(std::move(request));
    Answer answer;
    if (result.ok()) {
        const ApiEnvelope envelope = ApiEnvelope::fromResponse(result.response());
        answer.answered = true;
        answer.status = result.response().status;
        answer.result = RestServiceBase::resultFromEnvelope(envelope, QString());
        answer.result.insert(QStringLiteral("success"), envelope.successFlag());
        answer.serverText = textsOf(envelope);
        answer.body = envelope.body();
        co_return answer;
    }
    const HttpError &error = result.error();
    answer.result = m_client.mapError(error, m_action);
    if (!error.response || m_client.isNetworkFailure(error)) {
        answer.result.insert(QStringLiteral("pendingSync"), true);
        co_return answer;
    }
    answer.answered = true;
    answer.status = error.status();
    answer.result.insert(QStringLiteral("status_code"), answer.status);
    const ApiEnvelope envelope = ApiEnvelope::fromResponse(*error.response);
    answer.serverText = textsOf(envelope);
    answer.body = envelope.body();
    co_return answer;
}

QCoro::Task<void> FeeSyncExchange::adopt(qint64 localId, qint64 serverId,
                                         std::function<QCoro::Task<void>()> store) const
{
    SqliteConnection *db = co_await m_table.owner().database();
    const QString table = m_table.config().table;
    // No local row may name the temporary id once the server's is in
    // place: the removal and the server's row land together or not at all.
    db->exec(QStringLiteral("BEGIN IMMEDIATE"));
    bool committed = false;
    std::string failure;
    try {
        if (localId != 0 && serverId != localId)
            db->execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), {localId});
        co_await store();
        db->exec(QStringLiteral("COMMIT"));
        committed = true;
    } catch (const std::exception &e) {
        failure = e.what();
    }
    if (!committed) {
        db->exec(QStringLiteral("ROLLBACK"));
        throw std::runtime_error(failure);
    }
}

QCoro::Task<void> FeeSyncExchange::refuse(qint64 id, QString label, Answer answer) const
{
    SqliteConnection *db = co_await m_table.owner().database();
    db->execute(QStringLiteral("UPDATE %1 SET sync_status = 'error' WHERE id = ?").arg(m_table.config().table), {id});
    QVariantMap result = answer.result;
    result.insert(QStringLiteral("success"), false);
    result.remove(QStringLiteral("pendingSync"));
    m_service.recordPushResult(result, label, QString::number(id), m_category);
}

QCoro::Task<void> FeeSyncExchange::updateColumns(qint64 id, QVariantMap values) const
{
    SqliteConnection *db = co_await m_table.owner().database();
    SyncedTable::updateRow(*db, m_table.config().table, values, id);
}

qint64 FeeSyncExchange::idOf(const QVariant &value)
{
    return daovalues::integerOrNone(value).value_or(0);
}

void FeeSyncExchange::log(const QString &line)
{
    qDebug().noquote() << line;
}

bool FeeSyncExchange::isErrorStatus(const QVariantMap &row)
{
    return row.value(QStringLiteral("sync_status")).toString() == QLatin1String("error");
}

} // namespace app
