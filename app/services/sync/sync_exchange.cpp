#include "app/services/sync/sync_exchange.h"

#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/id_references.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/services/http/http_request.h"
#include "app/utils/json_reader.h"
#include "app/services/rest/api_envelope.h"
#include "app/services/sync/sync_rest_client.h"
#include "app/services/sync/sync_service.h"

#include <QDebug>
#include <QJsonArray>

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

int SyncExchange::Answer::lastPage() const
{
    for (const QJsonValue &holder : {QJsonValue(body), body.value(QStringLiteral("pagination")),
                                     body.value(QStringLiteral("meta"))}) {
        const QJsonValue value = holder.toObject().value(QStringLiteral("last_page"));
        if (value.isDouble())
            return json::clampedInt(value.toDouble());
        bool ok = false;
        const int page = value.toString().toInt(&ok);
        if (ok)
            return page;
    }
    return 1;
}

HttpRequest SyncExchange::request(QByteArray method, QString path, QJsonObject body, QUrlQuery query)
{
    HttpRequest request;
    request.method = method;
    request.path = path;
    request.query = query;
    if (!body.isEmpty())
        request.withJson(body);
    return request;
}

QCoro::Task<SyncExchange::Answer> SyncExchange::send(SyncRestClient &client, HttpRequest request, QString action)
{
    const HttpResult result = co_await client.request(std::move(request));
    Answer answer;
    if (result.ok()) {
        const ApiEnvelope envelope = ApiEnvelope::fromResponse(result.response());
        answer.status = result.response().status;
        answer.result = RestServiceBase::resultFromEnvelope(envelope, QString());
        answer.result.insert(QStringLiteral("success"), envelope.successFlag());
        answer.data = envelope.data();
        answer.body = envelope.body();
        answer.serverText = textsOf(envelope);
        answer.outcome = envelope.successFlag() ? Outcome::Done : Outcome::Failed;
        co_return answer;
    }
    const HttpError &error = result.error();
    answer.result = client.mapError(error, action);
    if (!error.response || client.isNetworkFailure(error)) {
        answer.outcome = Outcome::KeptLocally;
        answer.result.insert(QStringLiteral("pendingSync"), true);
        co_return answer;
    }
    const ApiEnvelope envelope = ApiEnvelope::fromResponse(*error.response);
    answer.status = error.status();
    answer.data = envelope.data();
    answer.body = envelope.body();
    answer.serverText = textsOf(envelope);
    answer.outcome = SyncRestClient::isRefusal(answer.status) ? Outcome::Refused : Outcome::Failed;
    co_return answer;
}

void SyncExchange::replaceLocalRow(SqliteConnection &db, const QString &table, const QVariant &oldId,
                                   const QVariant &newId, const RowWrite &writeServerRow)
{
    // All or nothing: a row half moved to its new id would leave references
    // to a row that no longer exists.
    UnitOfWork unit(db);
    // References move before the server's row exists; the keys are checked
    // when the whole swap commits.
    db.execute(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
    const bool moved = !oldId.isNull() && oldId.toString() != newId.toString();
    if (moved) {
        IdReferences::rewrite(db, table, oldId, newId);
        db.execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), {oldId});
    }
    writeServerRow(db);
    unit.commit();
}

QList<QVariantMap> SyncExchange::readyToSend(const QString &table, const QList<QVariantMap> &rows)
{
    QList<QVariantMap> ready;
    for (const QVariantMap &row : rows) {
        if (IdReferences::waitsForParent(table, row)) {
            log(QStringLiteral("⏳ SyncService: %1 #%2 attend l'id serveur d'une ligne qu'elle référence")
                    .arg(table, row.value(QStringLiteral("id")).toString()));
            continue;
        }
        ready << row;
    }
    return ready;
}

void SyncExchange::refuse(SqliteConnection &db, SyncService &service, const QString &table, const QVariant &id,
                          const QString &label, const QString &category, QVariantMap result)
{
    // Kept on the row as an error: a refused change is shown, not resent.
    db.execute(QStringLiteral("UPDATE %1 SET sync_status = 'error' WHERE id = ?").arg(table), {id});
    result.insert(QStringLiteral("success"), false);
    result.remove(QStringLiteral("pendingSync"));
    service.recordPushResult(result, label, id.toString(), category);
}

qint64 SyncExchange::idOf(const QVariant &value)
{
    return daovalues::integerOrNone(value).value_or(0);
}

std::optional<qint64> SyncExchange::jsonId(const QJsonValue &value)
{
    if (value.isDouble()) {
        return json::wholeReal(value.toDouble());
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 id = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return id;
    }
    return std::nullopt;
}

void SyncExchange::log(const QString &line)
{
    qDebug().noquote() << line;
}

} // namespace app
