/*
 * Carries one exchange with the back end and applies its outcome to the local tables. send() turns
 * the HTTP result into an Answer that separates a reply, good or bad, from no reply at all. For a
 * creation whose fate is unknown, withSentKey() and markInFlight() leave a trace on the row, and
 * findCreatedCopy() uses it to search the back end's list for the row. replaceLocalRows() then
 * swaps local rows for the server's in one transaction, while refuse() records a rejection. The
 * SQL helpers take the connection from the caller and do not suspend.
 */
#include "app/services/sync/sync_exchange.h"

#include "app/database/daos/dao_values.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/database/id_references.h"
#include "app/database/sqlite/unit_of_work.h"
#include "app/services/http/http_request.h"
#include "app/utils/json_reader.h"
#include "app/services/rest/api_envelope.h"
#include "app/services/rest/paged_read.h"
#include "app/services/sync/sync_rest_client.h"
#include "app/services/sync/sync_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QUuid>

namespace app {

namespace {

// Everything the back end wrote in words, so that a test on its meaning
// does not depend on where it put it.
QString textsOf(const ApiEnvelope &envelope)
{
    // The order is message, error, then the field errors, one per line: the message "Invalid" with
    // errors {"nom": ["Taken"]} gives "Invalid" and "Taken" on two lines. A field error that is
    // not a string adds an empty line.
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

// The same value as the client sent: key texts compare exactly, names of
// the natural key without case or surrounding blanks.
bool sameSentValue(const QJsonValue &listed, const QVariant &sent)
{
    return json::textForm(listed.toVariant()) == json::textForm(sent);
}

bool sameNaturalValue(const QJsonValue &listed, const QVariant &sent)
{
    return json::textForm(listed.toVariant()).trimmed().compare(json::textForm(sent).trimmed(), Qt::CaseInsensitive) == 0;
}

bool listedAsDeleted(const QJsonObject &item)
{
    // The flag may come as true, 1, "1" or "true"; a missing flag reads as not deleted.
    const QJsonValue value = item.value(QStringLiteral("is_deleted"));
    return value.toBool() || value.toInt() == 1 || value.toString() == QLatin1String("1") ||
           value.toString() == QLatin1String("true");
}

} // namespace

int SyncExchange::Answer::lastPage() const
{
    // The first holder with a readable number wins, the root of the body before "pagination" and
    // "meta". For {"meta": {"last_page": "3"}} the first two yield an empty text that does not
    // parse, and the third gives 3. With no number anywhere the list counts as a single page.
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
    // An empty object attaches no JSON at all, so a deletion or a read goes out without a body.
    if (!body.isEmpty())
        request.withJson(body);
    return request;
}

QCoro::Task<SyncExchange::Answer> SyncExchange::send(SyncRestClient &client, HttpRequest request, QString action)
{
    const HttpResult result = co_await client.request(std::move(request));
    Answer answer;
    if (result.ok()) {
        // A reply was received, but it can still be a refusal: the envelope's own success flag
        // decides, not the HTTP result alone.
        answer.reached = true;
        const ApiEnvelope envelope = ApiEnvelope::fromResponse(result.response());
        answer.status = result.response().status;
        answer.result = RestServiceBase::resultFromEnvelope(envelope, QString());
        answer.result.insert(QStringLiteral("success"), envelope.successFlag());
        answer.data = envelope.data();
        answer.body = envelope.body();
        answer.serverText = textsOf(envelope);
        answer.write = WriteOutcome::fromAnswer(true, answer.status, envelope.successFlag(), answer.result);
        co_return answer;
    }
    const HttpError &error = result.error();
    answer.result = client.mapError(error, action);
    // A network failure counts as no answer even when it carries a response. The change is flagged
    // as pending and the outcome as kept, and status, data and body are left unset because nothing
    // here can be taken as the back end's judgement.
    if (!error.response || client.isNetworkFailure(error)) {
        answer.result.insert(QStringLiteral("pendingSync"), true);
        answer.write = WriteOutcome::keptOutcome(answer.result.value(QStringLiteral("message")).toString());
        co_return answer;
    }
    const ApiEnvelope envelope = ApiEnvelope::fromResponse(*error.response);
    answer.reached = true;
    answer.status = error.status();
    answer.data = envelope.data();
    answer.body = envelope.body();
    answer.serverText = textsOf(envelope);
    // The outcome is judged on the body's own fields. The message and retry delay found by
    // mapError() only fill gaps, so what the back end wrote wins.
    QVariantMap fields = envelope.body().toVariantMap();
    for (const QString key : {QStringLiteral("message"), QStringLiteral("retry_after")})
        if (!fields.contains(key) && answer.result.contains(key))
            fields.insert(key, answer.result.value(key));
    // Success is passed as false whatever the body claims, because this branch holds only replies
    // that the client reported as errors.
    answer.write = WriteOutcome::fromAnswer(true, answer.status, false, fields);
    answer.result.insert(QStringLiteral("status_code"), answer.status);
    co_return answer;
}

void SyncExchange::replaceLocalRow(SqliteConnection &db, const QString &table, const QVariant &oldId,
                                   const QVariant &newId, const RowWrite &writeServerRow)
{
    replaceLocalRows(db, table, {RowSwap{oldId, newId, writeServerRow}});
}

void SyncExchange::replaceLocalRows(SqliteConnection &db, const QString &table, const QList<RowSwap> &swaps)
{
    // All or nothing: a row half moved to its new id would leave references
    // to a row that no longer exists.
    UnitOfWork unit(db);
    QList<IdReferences::Move> moves;
    for (const RowSwap &swap : swaps) {
        // A null old id, or one equal to the new id, moves nothing and the row is just written.
        // The comparison is on text, so the number 7 and the string "7" are the same id; otherwise
        // the row would be moved onto itself.
        if (!swap.oldId.isNull() && swap.oldId.toString() != swap.newId.toString())
            moves.append({swap.oldId, swap.newId});
    }
    if (!moves.isEmpty()) {
        // References move before the server's row exists; the keys are
        // checked when the whole swap commits.
        IdReferences::rewrite(db, table, moves);
        // SQLite cannot bind a table name as a parameter, so it is placed in the statement text,
        // while the id is bound.
        for (const IdReferences::Move &move : std::as_const(moves))
            db.execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), {move.first});
    }
    // Writes start only after all the old rows are gone. With the swaps 7 to 8 and 8 to 9,
    // deleting and writing in turn would remove the new row 8 when the second swap clears its old
    // id.
    for (const RowSwap &swap : swaps)
        swap.writeServerRow(db);
    // If a writer throws, this line is not reached and the swap is not committed.
    unit.commit();
}

QList<QVariantMap> SyncExchange::readyToSend(const QString &table, const QList<QVariantMap> &rows)
{
    QList<QVariantMap> ready;
    for (const QVariantMap &row : rows) {
        // Such a row still holds a local id that the back end does not know. It is skipped without
        // touching its status, and the other rows keep their order.
        if (IdReferences::waitsForParent(table, row)) {
            log(QStringLiteral("⏳ SyncService: %1 #%2 attend l'id serveur d'une ligne qu'elle référence")
                    .arg(table, row.value(QStringLiteral("id")).toString()));
            continue;
        }
        ready << row;
    }
    return ready;
}

namespace {

enum class LookUp { BySentKey, ByNaturalKey };

// The values a copy must share with the creation beyond its key: the
// scalars the creation sent that the copy lists, bookkeeping and the row's
// own identifiers left out.
bool sameSentValues(const QJsonObject &listed, const QJsonObject &sent, const SyncedTableConfig::CreateMatch &match)
{
    static const QStringList skipped{QStringLiteral("id"),         QStringLiteral("uuid"),
                                     QStringLiteral("created_at"), QStringLiteral("updated_at"),
                                     QStringLiteral("synced_at"),  QStringLiteral("sync_status"),
                                     QStringLiteral("is_deleted"), QStringLiteral("server_id")};
    for (auto it = sent.begin(); it != sent.end(); ++it) {
        const QString &key = it.key();
        // The key and the natural columns are left to the caller, which compares them by their own
        // rules. A column the copy does not list cannot contradict the creation, and nested values
        // are not compared.
        if (skipped.contains(key) || key == match.sentKey || match.naturalKey.contains(key) || !listed.contains(key) ||
            it.value().isObject() || it.value().isArray())
            continue;
        const QJsonValue copy = listed.value(key);
        if (copy.isObject() || copy.isArray())
            continue;
        // This block is entered only when at least one side is a JSON number or boolean: 12.5
        // matches "12.50" because both read as 12.5. Two strings go straight to the text
        // comparison below.
        if (it.value().isDouble() || copy.isDouble() || it.value().isBool() || copy.isBool()) {
            // 1, 1.0, "1" and true name the same value.
            const auto number = [](const QJsonValue &v) -> std::optional<double> {
                if (v.isBool())
                    return v.toBool() ? 1.0 : 0.0;
                if (v.isDouble())
                    return v.toDouble();
                bool ok = false;
                const double d = v.toString().trimmed().toDouble(&ok);
                return ok ? std::optional<double>(d) : std::nullopt;
            };
            const auto a = number(it.value());
            const auto b = number(copy);
            if (a && b && *a == *b)
                continue;
            if (!a && !b && it.value().isNull() == copy.isNull())
                continue;
        }
        // Also reached when the numbers differ or only one side is a number, so 3 against "abc" is
        // settled as text and fails.
        if (!sameNaturalValue(copy, it.value().toVariant()))
            return false;
    }
    return true;
}

} // namespace

// Searches the list page by page, first by the sent key and then by the natural key. Absent means
// the look-ups ended without a match; a page that cannot be read ends the search with neither
// Found nor Absent. The arguments other than the client are taken by value, so they survive each
// await, while the client must outlive the task.
QCoro::Task<SyncExchange::CreatedCopy> SyncExchange::findCreatedCopy(SyncRestClient &client, QString resource,
                                                                     SyncedTableConfig::CreateMatch match,
                                                                     QVariantMap row, std::optional<qint64> instanceId,
                                                                     QJsonObject sent)
{
    const QString ownKey = match.sentKey.isEmpty() ? QString() : json::textForm(row.value(match.sentKey)).trimmed();
    QList<LookUp> ways;
    // A row never sent with its key (written before its table kept one) is
    // found by its natural key only.
    if (!ownKey.isEmpty())
        ways << LookUp::BySentKey;
    // Comes second because a name can be shared by several rows, whereas the key belongs to one
    // creation.
    if (!match.naturalKey.isEmpty())
        ways << LookUp::ByNaturalKey;
    CreatedCopy copy;
    copy.state = CreatedCopy::State::Absent;
    for (const LookUp way : std::as_const(ways)) {
        const bool byKey = way == LookUp::BySentKey;
        QList<QPair<QString, QVariant>> wanted;
        if (byKey)
            wanted.append({match.sentKey, ownKey});
        else
            for (const QString &column : std::as_const(match.naturalKey))
                wanted.append({column, row.value(column)});
        // Later columns of a natural key may be empty (a section of a whole
        // cycle has no class): the copy leaves them empty too. An empty
        // first column names nothing.
        if (!byKey && json::textForm(wanted.constFirst().second).trimmed().isEmpty())
            continue;
        // A back end that does not keep the key lists rows without it:
        // the natural key, when declared, looks further.
        bool keyIgnored = false;
        for (int page = 1; !keyIgnored; ++page) {
            QUrlQuery query = RestServiceBase::listQuery(page, 50);
            // An empty column is left out of the filter but stays in the wanted list, so the
            // comparison below still requires it to be empty in the copy.
            for (const auto &[column, value] : std::as_const(wanted))
                if (!json::textForm(value).trimmed().isEmpty())
                    query.addQueryItem(column, json::textForm(value));
            if (!byKey && !match.searchColumn.isEmpty())
                query.addQueryItem(QStringLiteral("search"), json::textForm(row.value(match.searchColumn)).trimmed());
            if (instanceId)
                query.addQueryItem(QStringLiteral("instance_id"), QString::number(*instanceId));
            const HttpResult result = co_await client.request(HttpRequest::get(resource, query));
            // One unread page is enough to stop, because the copy could be on it and Absent would
            // then be a claim without proof. The search is marked deferred unless the reply is
            // classed as a refusal; with no response at all the status passed is 0.
            if (!result.ok()) {
                const HttpResponse *response = result.anyResponse();
                CreatedCopy unknown;
                unknown.deferred = WriteOutcome::kindOf(response != nullptr, response ? response->status : 0) !=
                                   WriteOutcome::Kind::Refused;
                co_return unknown;
            }
            const ApiEnvelope envelope = ApiEnvelope::fromResponse(result.response());
            // A reply without success or without an array has listed nothing, so it does not count
            // as an empty list.
            if (!envelope.successFlag() || !envelope.data().isArray())
                co_return CreatedCopy{};
            // A back end that ignores a filter lists other rows too: each one
            // is checked here.
            for (const QJsonValue &item : envelope.data().toArray()) {
                const QJsonObject listed = item.toObject();
                // A row without a usable id cannot be adopted, since the local row would have no
                // id to move to.
                if (listedAsDeleted(listed) || !jsonId(listed.value(QStringLiteral("id"))))
                    continue;
                if (byKey) {
                    // The key alone settles the match here; the other values sent are not
                    // compared.
                    if (sameSentValue(listed.value(match.sentKey), ownKey)) {
                        copy.state = CreatedCopy::State::Found;
                        copy.row = listed;
                        co_return copy;
                    }
                    // When a natural key is declared, the first row with a different key ends this
                    // look-up: the break leaves the page and the flag stops the paging. Without a
                    // natural key the scan goes on through the remaining rows and pages, since the
                    // key is then the only way to recognise the copy.
                    keyIgnored = !match.naturalKey.isEmpty();
                    if (keyIgnored)
                        break;
                    continue;
                }
                bool same = true;
                for (const auto &[column, value] : std::as_const(wanted))
                    same = same && sameNaturalValue(listed.value(column), value);
                // Another creation of the same name, recognised by its own key.
                const QString listedKey =
                    match.sentKey.isEmpty() ? QString() : json::textForm(listed.value(match.sentKey).toVariant()).trimmed();
                // The keys tell two rows apart only when both are filled in; a listed row with no
                // key can still match by name.
                if (same && !ownKey.isEmpty() && !listedKey.isEmpty() && listedKey != ownKey)
                    same = false;
                // Sharing a name is not enough: a row whose other listed values differ from those
                // sent is taken for another one, and the scan goes on.
                if (same && sameSentValues(listed, sent, match)) {
                    copy.state = CreatedCopy::State::Found;
                    copy.row = listed;
                    // Tells the caller that the match rests on the name and values, not on the
                    // key.
                    copy.byNaturalKey = true;
                    co_return copy;
                }
            }
            if (!PagedRead::hasNext(page, envelope.pagination()))
                break;
        }
    }
    co_return copy;
}

// A key already on the row is kept, so that a repeated creation carries the same one and can be
// recognised. A new UUID is made only when the key is blank, and only in the returned copy:
// nothing is saved until markInFlight() runs.
QVariantMap SyncExchange::withSentKey(QVariantMap row, const QString &sentKey)
{
    if (!sentKey.isEmpty() && json::textForm(row.value(sentKey)).trimmed().isEmpty())
        row.insert(sentKey, QUuid::createUuid().toString(QUuid::WithoutBraces));
    return row;
}

// The row must already have gone through withSentKey() when its table has a key column, because
// the key is read from it. Status and key are written in a single statement, so the row is not
// left in flight without the key needed to find its copy later.
void SyncExchange::markInFlight(SqliteConnection &db, const QString &table, const QString &sentKey,
                                const QVariantMap &row)
{
    const QVariant id = row.value(QStringLiteral("id"));
    const QString status = SyncedTableConfig::inFlightStatus();
    if (sentKey.isEmpty())
        db.execute(QStringLiteral("UPDATE %1 SET sync_status = ? WHERE id = ?").arg(table), {status, id});
    else
        db.execute(QStringLiteral("UPDATE %1 SET sync_status = ?, %2 = ? WHERE id = ?").arg(table, sentKey),
                   {status, row.value(sentKey), id});
}

void SyncExchange::markWaitingAgain(SqliteConnection &db, const QString &table, const QVariant &id)
{
    // The status test limits this to a row still in flight: one that has since become "error", or
    // was changed in another way, keeps its new status.
    db.execute(QStringLiteral("UPDATE %1 SET sync_status = 'pending' WHERE id = ? AND sync_status = ?").arg(table),
               {id, SyncedTableConfig::inFlightStatus()});
}

void SyncExchange::refuse(SqliteConnection &db, SyncService &service, const QString &table, const QVariant &id,
                          const QString &label, const QString &category, QVariantMap result)
{
    // Kept on the row as an error: a refused change is shown, not resent.
    db.execute(QStringLiteral("UPDATE %1 SET sync_status = 'error' WHERE id = ?").arg(table), {id});
    // The result is forced to a plain failure before it is logged: a leftover pendingSync would
    // describe the change as still waiting, although the row is now in error.
    result.insert(QStringLiteral("success"), false);
    result.remove(QStringLiteral("pendingSync"));
    service.recordPushResult(result, label, id.toString(), category);
}

// A value that is not an integer gives 0, so a caller cannot tell it from a real 0.
qint64 SyncExchange::idOf(const QVariant &value)
{
    return daovalues::integerOrNone(value).value_or(0);
}

std::optional<qint64> SyncExchange::jsonId(const QJsonValue &value)
{
    // Ids may come as numbers or as text: 42, "42" and " 42 " name the same row. A text such as
    // "4a", a null, a boolean or a missing value gives no id.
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
    // noquote() keeps QDebug from putting the line in quotes and escaping its characters.
    qDebug().noquote() << line;
}

} // namespace app
