#include "app/services/sync/structure_sync_support.h"

#include "app/database/app_database.h"
#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/sqlite/sqlite_transaction.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/http/token_source.h"
#include "app/services/rest/api_envelope.h"
#include "app/services/sync/sync_rest_client.h"
#include "app/services/sync/sync_service.h"

#include <QDebug>

namespace app {

int StructureSyncSupport::Answer::lastPage() const
{
    for (const QJsonValue &holder : {QJsonValue(body), body.value(QStringLiteral("pagination")),
                                     body.value(QStringLiteral("meta"))}) {
        const QJsonValue value = holder.toObject().value(QStringLiteral("last_page"));
        if (value.isDouble())
            return int(value.toDouble());
        bool ok = false;
        const int page = value.toString().toInt(&ok);
        if (ok)
            return page;
    }
    return 1;
}

StructureSyncSupport::StructureSyncSupport(SyncStepContext context)
    : m_context(context)
{
}

void StructureSyncSupport::log(const QString &line)
{
    qDebug().noquote() << line;
}

qint64 StructureSyncSupport::idOf(const QVariant &value)
{
    return daovalues::integerOrNone(value).value_or(0);
}

std::optional<qint64> StructureSyncSupport::jsonId(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (d == double(qint64(d)))
            return qint64(d);
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 id = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return id;
    }
    return std::nullopt;
}

bool StructureSyncSupport::isOnline() const
{
    const ConnectivityService *connectivity = m_context.client.connectivity();
    return connectivity && connectivity->canUseRemoteApi();
}

QCoro::Task<bool> StructureSyncSupport::hasToken() const
{
    TokenSource *session = m_context.client.session();
    if (!session)
        co_return true;
    const QString token = co_await session->getToken();
    co_return !token.isEmpty();
}

QCoro::Task<StructureSyncSupport::Answer> StructureSyncSupport::send(QByteArray method, QString path,
                                                                      QJsonObject body, QUrlQuery query)
{
    HttpRequest request;
    request.method = method;
    request.path = path;
    request.query = query;
    if (!body.isEmpty())
        request.withJson(body);
    const HttpResult result = co_await m_context.client.request(std::move(request));
    Answer answer;
    if (result.ok()) {
        const ApiEnvelope envelope = ApiEnvelope::fromResponse(result.response());
        answer.status = result.response().status;
        answer.result = RestServiceBase::resultFromEnvelope(envelope, QString());
        answer.result.insert(QStringLiteral("success"), envelope.successFlag());
        answer.data = envelope.data();
        answer.body = envelope.body();
        answer.outcome = envelope.successFlag() ? Outcome::Done : Outcome::Failed;
        co_return answer;
    }
    const HttpError &error = result.error();
    answer.result = m_context.client.mapError(error, QStringLiteral("la synchronisation"));
    if (!error.response || m_context.client.isNetworkFailure(error)) {
        answer.outcome = Outcome::KeptLocally;
        answer.result.insert(QStringLiteral("success"), true);
        answer.result.insert(QStringLiteral("pendingSync"), true);
        co_return answer;
    }
    const ApiEnvelope envelope = ApiEnvelope::fromResponse(*error.response);
    answer.body = envelope.body();
    answer.data = envelope.data();
    answer.status = error.status();
    answer.outcome = SyncRestClient::isRefusal(answer.status) ? Outcome::Refused : Outcome::Failed;
    co_return answer;
}

QCoro::Task<void> StructureSyncSupport::replaceLocalRow(QString table, References references, QVariant oldId,
                                                        QVariant newId,
                                                        std::function<QCoro::Task<void>()> storeServerRow) const
{
    SqliteConnection *db = co_await m_context.database.database();
    // All or nothing: a row half moved to its new id would leave references
    // to a row that no longer exists.
    SqliteTransaction transaction(*db, SqliteTransaction::Mode::Immediate);
    const bool moved = !oldId.isNull() && oldId.toString() != newId.toString();
    if (moved) {
        for (const auto &[referring, column] : references)
            db->execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(referring, column), {newId, oldId});
        db->execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), {oldId});
    }
    co_await storeServerRow();
    transaction.commit();
}

QCoro::Task<void> StructureSyncSupport::refuse(QString table, QVariant id, QString label, QString category,
                                               Answer answer) const
{
    SqliteConnection *db = co_await m_context.database.database();
    db->execute(QStringLiteral("UPDATE %1 SET sync_status = 'error' WHERE id = ?").arg(table), {id});
    QVariantMap result = answer.result;
    result.insert(QStringLiteral("success"), false);
    result.remove(QStringLiteral("pendingSync"));
    if (result.value(QStringLiteral("message")).toString().isEmpty())
        result.remove(QStringLiteral("message"));
    m_context.service.recordPushResult(result, label, id.toString(), category);
}

} // namespace app
