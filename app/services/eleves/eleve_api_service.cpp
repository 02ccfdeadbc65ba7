/*
 * Answers the application's requests about students over the REST back end, with a local table as
 * a second source for reading. A request goes through call(), comes back as a Reply, and is turned
 * into a QVariantMap holding `success` plus either data or a `message`. List and single-student
 * reads try the server first, refresh the local table from the answer and fall back to that table
 * offline or after a failure, except on 401 and 403. Grades, form data, photos and transfers share
 * online(), which has no local fallback; exports, the workbook import and the edits run their own
 * exchange. Reconciliation walks the server's whole list and marks local rows deleted only after a
 * complete, unrestricted read.
 */
#include "app/services/eleves/eleve_api_service.h"

#include "app/core/service_registry.h"
#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/cache_values.h"
#include "app/database/daos/eleve_dao.h"
#include "app/services/http/multipart_body.h"
#include "app/services/http/token_source.h"
#include "app/services/rest/api_envelope.h"
#include "app/services/rest/local_first_writes.h"
#include "app/services/rest/retry_after.h"
#include "app/services/session/jwt_api_service.h"
#include "app/utils/json_reader.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <functional>
#include <stdexcept>

namespace app {

using namespace cachevalues;

namespace {

// The action phrase completes a log line in handleHttpError(), while the other texts are handed to
// the caller as `message`.
const QString kElevesFetchAction = QStringLiteral("la récupération des élèves");
const QString kElevesFetchError = QStringLiteral("Erreur lors de la récupération des élèves");
const QString kElevesUnexpected = QStringLiteral("Erreur inattendue");
const QString kElevesNeedConnection = QStringLiteral("Connexion requise");

void logEleveLine(const QString &line)
{
    qDebug().noquote() << line;
}

// The base of a failure map. Callers that know more add `status_code` or `errors`, so a reader has
// to allow for both keys being absent.
QVariantMap eleveFailure(const QString &message)
{
    return {{QStringLiteral("success"), false}, {QStringLiteral("message"), message}};
}

bool eleveIs2xx(int status)
{
    return status >= 200 && status < 300;
}

// A body that is not a JSON object reads as an empty object, so lookups on it give undefined
// values and the fallback texts apply.
QJsonObject eleveBodyOf(const HttpResponse &response)
{
    return response.data.isObject() ? response.data.toObject() : QJsonObject();
}

// The body's text under `key`; empty when it has none.
QString eleveBodyText(const QJsonObject &body, const char *key)
{
    const QJsonValue value = body.value(QLatin1String(key));
    // A number or boolean is turned into text, so 12 gives "12". Null, arrays and objects give an
    // empty string.
    if (value.isString())
        return value.toString();
    if (value.isDouble() || value.isBool())
        return value.toVariant().toString();
    return {};
}

// An empty text counts as missing: a body with `message` set to "" still gives the fallback.
QString eleveTextOr(const QJsonObject &body, const char *key, const QString &fallback)
{
    const QString text = eleveBodyText(body, key);
    return text.isEmpty() ? fallback : text;
}

// A refusal or failure carrying the answer's status, message and errors.
QVariantMap eleveAnswerFailure(const HttpResponse &response, const QString &fallback)
{
    const QJsonObject body = eleveBodyOf(response);
    QVariantMap result = eleveFailure(eleveTextOr(body, "message", fallback));
    // getEleves() reads this key back to tell a refusal from an outage, so it has to stay an
    // integer under this name.
    result.insert(QStringLiteral("status_code"), response.status);
    // A null `errors` is left out, so a map that contains the key has something in it to show.
    if (body.contains(QStringLiteral("errors")) && !body.value(QStringLiteral("errors")).isNull())
        result.insert(QStringLiteral("errors"), body.value(QStringLiteral("errors")).toVariant());
    return result;
}

// Takes an id sent as a number or as text: 12.0 and " 12 " both give 12, while 12.5, "abc" and
// null give nothing.
std::optional<qint64> eleveJsonId(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The round trip through qint64 drops a fraction, so 12.5 becomes 12, no longer equals the
        // original and is refused rather than rounded to another student's id.
        if (number == double(qint64(number)))
            return qint64(number);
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

// The key of a preview or import answer: in `data` when that object holds
// it, else at the top of the body.
QJsonValue eleveImportValue(const QJsonObject &body, const char *key)
{
    // toObject() gives an empty object when `data` is missing or is a list, which sends the lookup
    // on to the top of the body.
    const QJsonObject data = body.value(QStringLiteral("data")).toObject();
    if (data.contains(QLatin1String(key)))
        return data.value(QLatin1String(key));
    return body.value(QLatin1String(key));
}

// Reads a count sent as a number or as text, such as 3 or "3". A missing or unreadable value gives
// 0, so the result maps can hold a plain integer.
int eleveImportCount(const QJsonObject &body, const char *key)
{
    const QJsonValue value = eleveImportValue(body, key);
    if (value.isDouble())
        return int(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const int n = value.toString().trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    return 0;
}

// Gives an empty list when the value is missing or is not an array, so callers can iterate without
// a check.
QVariantList eleveImportList(const QJsonObject &body, const char *key)
{
    const QJsonValue value = eleveImportValue(body, key);
    return value.isArray() ? value.toArray().toVariantList() : QVariantList();
}

// A document the back end meant as an error: JSON by its type or its first
// character.
bool eleveBodyIsJsonDocument(const HttpResponse &response)
{
    // A substring test, because the header may carry parameters, as in "application/json;
    // charset=utf-8".
    if (QString::fromLatin1(response.header("content-type")).toLower().contains(QLatin1String("application/json")))
        return true;
    // Catches JSON sent under another content type. A PDF begins with "%PDF" and an xlsx file with
    // "PK", so neither is mistaken for an error document.
    const QByteArray trimmed = response.body.trimmed();
    return !trimmed.isEmpty() && (trimmed.front() == '{' || trimmed.front() == '[');
}

// The `message` of a JSON error document; empty when it has none.
QString eleveDocumentMessage(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Bytes that do not parse, or that parse to an array, give an empty text, and the caller then
    // shows its own default message.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonValue message = document.object().value(QStringLiteral("message"));
    if (message.isNull() || message.isUndefined())
        return {};
    return message.isString() ? message.toString() : message.toVariant().toString();
}

// Chooses the type from the file's extension alone, ignoring case; the bytes are not inspected. An
// extension outside this list is sent as a generic binary stream.
QByteArray eleveImageType(const QString &path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".png")))
        return "image/png";
    if (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg")))
        return "image/jpeg";
    if (lower.endsWith(QLatin1String(".webp")))
        return "image/webp";
    return "application/octet-stream";
}

// The last part of a path (after its last "/").
QString eleveFileNameOf(const QString &path)
{
    return MultipartBody::baseFileName(path);
}

QVariantMap elevePagingMap(const ListPage &page)
{
    return {{QStringLiteral("current_page"), page.page},
            {QStringLiteral("last_page"), page.lastPage},
            {QStringLiteral("per_page"), page.perPage},
            {QStringLiteral("total"), page.total}};
}

// Builds the same map for a server page and a local page, so a screen reads both in one way. The
// `fromCache` key is present only for local rows.
QVariantMap eleveListResult(const ListPage &page, bool fromCache)
{
    QVariantList data;
    data.reserve(page.items.size());
    for (const QVariantMap &item : page.items)
        data.append(item);
    const QVariantMap paging = elevePagingMap(page);
    QVariantMap result{{QStringLiteral("success"), true},
                       {QStringLiteral("data"), data},
                       {QStringLiteral("pagination"), paging}};
    // The paging values appear twice, under `pagination` and again at the top of the map, so
    // readers of either place find them.
    for (auto it = paging.cbegin(); it != paging.cend(); ++it)
        result.insert(it.key(), it.value());
    if (fromCache)
        result.insert(QStringLiteral("fromCache"), true);
    return result;
}

// The filters of the list and of the exports, as the back end takes them.
void addEleveFilters(QUrlQuery &url, const EleveApiService::ListQuery &q)
{
    // Unset filters are left out of the query rather than sent empty. A new filter belongs here to
    // reach both the list and the exports, and in localPage() to act offline too.
    const auto add = [&url](const char *name, const QString &value) {
        url.addQueryItem(QLatin1String(name), value);
    };
    if (q.instanceId)
        add("instance_id", QString::number(*q.instanceId));
    if (q.parentId)
        add("parent_id", QString::number(*q.parentId));
    if (!q.search.isEmpty())
        add("search", q.search);
    if (!q.filtre.isEmpty())
        add("filtre", q.filtre);
    if (!q.cycle.isEmpty())
        add("cycle", q.cycle);
    if (q.classeId)
        add("classe_id", QString::number(*q.classeId));
    if (q.groupeId)
        add("groupe_id", QString::number(*q.groupeId));
    // The flags are sent only when true; switched off, they mean no restriction, not "without
    // photo" or "complete only".
    if (q.hasPhotoOnly)
        add("has_photo", QStringLiteral("1"));
    if (q.incompleteOnly)
        add("incomplete", QStringLiteral("1"));
    // The direction goes with a field only. Without a field neither is sent and the back end keeps
    // its own order, whereas localPage() then sorts by `nom`.
    if (!q.sortField.isEmpty()) {
        add("sort_field", q.sortField);
        add("sort_direction", q.descending ? QStringLiteral("desc") : QStringLiteral("asc"));
    }
}

// Takes the JSON by value because a coroutine keeps its by-value parameters alive across a
// suspension. The DAO is borrowed and has to outlive the task.
QCoro::Task<void> storeListedEleve(const EleveDao *dao, QJsonObject json)
{
    co_await dao->insertOrUpdate(json.toVariantMap());
}

// The step syncConfig() hangs after a synchronisation run. It does nothing offline, and its task
// finishes only once the reconciliation has ended.
QCoro::Task<void> reconcileElevesInRun(EleveApiService *service, SyncFence fence)
{
    if (!service->isOnline()) {
        logEleveLine(QStringLiteral("⚠️ SyncService: hors ligne — skip eleves"));
        co_return;
    }
    // Passing the fence ties the reconciliation to the run: it takes its establishment from the
    // fence and stops as soon as the fence is no longer valid.
    const std::optional<SyncFence> under = fence;
    co_await service->reconcileLocalElevesWithServer(under);
}

} // namespace

// The outcome of one exchange, kept so that callers can read a refusal's answer as well as a
// success. When there is no response, status() is 0 and body() is an empty object, so both can be
// called without a check; response() itself may be null.
struct EleveApiService::Reply
{
    HttpResult result;

    const HttpResponse *response() const { return result.anyResponse(); }
    // An answer of a status below 500.
    bool answered() const { return response() && response()->status < 500; }
    int status() const { return response() ? response()->status : 0; }
    QJsonObject body() const { return response() ? eleveBodyOf(*response()) : QJsonObject(); }
    // Needs both a 2xx status and `success` set to true in the body. A 200 with `success` false or
    // missing is a refusal, although the exchange itself went through.
    bool succeeded() const
    {
        return response() && eleveIs2xx(response()->status) &&
               body().value(QStringLiteral("success")).toBool(false);
    }
};

// A null database selects the shared AppDatabase instance. The DAO is built from m_database, and
// members are initialised in declaration order, so m_database has to stay declared before m_dao.
EleveApiService::EleveApiService(RestContext context, AppDatabase *database, QObject *parent)
    : RestServiceBase(QStringLiteral("EleveApiService"), LocalFirstWrites::policy(), std::move(context), parent)
    , m_database(database ? *database : AppDatabase::instance())
    , m_dao(std::make_unique<EleveDao>(m_database))
{
}

// Defined here, where EleveDao is a complete type, because the unique_ptr needs that to delete it.
EleveApiService::~EleveApiService() = default;

// Calls client() once per instance. The flag is set first, and ensureRegistered() sets it too, so
// a later onInit() on that instance does nothing more.
QCoro::Task<EleveApiService *> EleveApiService::onInit()
{
    if (!m_initialized) {
        m_initialized = true;
        client();
    }
    co_return this;
}

// Returns the registered service, or makes and registers one. Ownership moves to the registry, so
// the caller only borrows the reference and must not delete it.
EleveApiService &EleveApiService::ensureRegistered()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    if (EleveApiService *found = registry.findOrNull<EleveApiService>())
        return *found;
    auto made = std::make_unique<EleveApiService>();
    made->client();
    made->m_initialized = true;
    return *registry.put<EleveApiService>(std::move(made));
}

QCoro::Task<EleveApiService::Reply> EleveApiService::call(HttpRequest request)
{
    // Only 2xx are accepted by the client, so that a 401 is refreshed and
    // asked once more; the callers read the other answers themselves.
    Reply reply;
    reply.result = co_await send(std::move(request));
    co_return reply;
}

// A missing session, a token read that throws and an empty token all give false, so online() has a
// single case to handle.
QCoro::Task<bool> EleveApiService::hasJwtToken()
{
    TokenSource *tokens = session();
    if (!tokens)
        co_return false;
    try {
        const QString token = co_await tokens->getToken();
        co_return !token.isEmpty();
    } catch (...) {
        co_return false;
    }
}

// Turns a failed exchange into a failure map. The checks go from the most specific to the least:
// no response, 429, validation errors, then the body's own message.
QVariantMap EleveApiService::handleHttpError(const HttpError &error, const QString &action) const
{
    logEleveLine(QStringLiteral("❌ EleveApiService: Erreur lors de %1 - %2").arg(action, error.describe()));
    // This map has no `status_code`, which getEleves() reads as 0 and therefore treats as an
    // outage, not as a refusal.
    if (!error.response)
        return eleveFailure(QStringLiteral("Erreur de connexion"));
    const HttpResponse &response = *error.response;
    QVariantMap result{{QStringLiteral("success"), false}, {QStringLiteral("status_code"), response.status}};
    // Tested before the body is read, so the waiting text wins over whatever message the back end
    // sent.
    if (response.status == 429) {
        result.insert(QStringLiteral("message"), QStringLiteral("Trop de requêtes. Veuillez patienter quelques instants."));
        const std::optional<int> wait = RetryAfter::seconds(response);
        // The key is set even when the delay is unknown; its value is then null, which must not be
        // read as zero seconds.
        result.insert(QStringLiteral("retry_after"), wait ? QVariant(*wait) : QVariant());
        return result;
    }
    const ApiEnvelope envelope = ApiEnvelope::fromResponse(response);
    const QJsonObject body = envelope.body();
    // The first validation message becomes the headline, and the full `errors` value goes along so
    // that a form can show the others.
    if (body.contains(QStringLiteral("errors")) && !body.value(QStringLiteral("errors")).isNull()) {
        const QString first = envelope.firstErrorMessage();
        result.insert(QStringLiteral("message"), first.isEmpty() ? QStringLiteral("Erreur de validation") : first);
        result.insert(QStringLiteral("errors"), body.value(QStringLiteral("errors")).toVariant());
        return result;
    }
    const QString message = eleveBodyText(body, "message");
    result.insert(QStringLiteral("message"), message.isEmpty() ? QStringLiteral("Erreur de connexion") : message);
    return result;
}

// ---- The list ----

QCoro::Task<RestResult<ListPage>> EleveApiService::page(ListQuery query)
{
    // Page and size are raised to at least 1, so a page of 0 or -3 asks for page 1.
    QUrlQuery url = listQuery(std::max(1, query.page), std::max(1, query.pageSize));
    addEleveFilters(url, query);
    Reply reply = co_await call(HttpRequest::get(kResource, url));
    RestResult<ListPage> out;
    if (!reply.succeeded()) {
        // An answer below 500 keeps the back end's message. A 5xx or a missing response goes
        // through handleHttpError(), which also copes with there being no response at all.
        if (reply.answered()) {
            out.failure = eleveAnswerFailure(*reply.response(), kElevesFetchError);
        } else {
            out.failure = handleHttpError(reply.result.error(), kElevesFetchAction);
        }
        // `error` is filled only when the exchange itself failed. A 2xx whose body says `success`
        // false has a failure map but no error, so callers should look at the failure.
        if (!reply.result.ok())
            out.error = reply.result.error();
        co_return out;
    }
    const ApiEnvelope envelope = ApiEnvelope::fromResponse(*reply.response());
    ListPage page;
    const QJsonArray items = envelope.data().toArray();
    QVariantList toCache;
    for (const QJsonValue &item : items) {
        // Entries that are not objects are dropped from both the page and the cache, so the page
        // can hold fewer rows than the answer listed.
        if (!item.isObject())
            continue;
        QVariantMap map = item.toObject().toVariantMap();
        toCache.append(map);
        page.items.append(std::move(map));
    }
    if (const auto pagination = envelope.pagination()) {
        page.page = pagination->currentPage;
        page.lastPage = pagination->lastPage;
        page.perPage = pagination->perPage;
        page.total = pagination->total;
    } else {
        // Without paging data the rows received count as the whole list: the total is the number
        // of rows kept, and lastPage stays at ListPage's default.
        page.page = query.page;
        page.perPage = query.pageSize;
        page.total = page.items.size();
    }
    // Handed back first: the cache is written afterwards.
    cachePageInBackground(std::move(toCache));
    out.value = std::move(page);
    co_return out;
}

QCoro::Task<ListPage> EleveApiService::localPage(ListQuery query)
{
    // Translates the list query for the DAO. Empty texts are left unset instead of being passed on
    // as filters for an empty value.
    EleveDao::Query q;
    q.instanceId = resolveInstanceId(query.instanceId);
    // The user's class restriction has to be applied here, because a local read does not pass
    // through the back end's own checks.
    q.allowedClasseIds = co_await currentUserScopedClasseIds();
    q.parentId = query.parentId;
    q.classeId = query.classeId;
    q.groupeId = query.groupeId;
    if (!query.cycle.isEmpty())
        q.cycle = query.cycle;
    if (!query.filtre.isEmpty())
        q.filtre = query.filtre;
    if (!query.search.isEmpty())
        q.search = query.search;
    q.hasPhotoOnly = query.hasPhotoOnly;
    q.page = std::max(1, query.page);
    q.perPage = std::max(1, query.pageSize);
    q.sortField = query.sortField.isEmpty() ? QStringLiteral("nom") : query.sortField;
    q.sortDirection = query.descending ? QStringLiteral("desc") : QStringLiteral("asc");
    ListPage page = co_await m_dao->queryPage(q);
    page.page = q.page;
    page.perPage = q.perPage;
    // Rounds the division up. With 20 per page, 41 rows give 40 / 20 + 1 = 3 pages and 40 rows
    // give 39 / 20 + 1 = 2. An empty result still has one page.
    page.lastPage = page.total == 0 ? 1 : int((page.total - 1) / q.perPage + 1);
    co_return page;
}

// Runs localPage() and turns an exception into a failure map, so getEleves() can use it both
// offline and as a fallback without a try block of its own.
QCoro::Task<QVariantMap> EleveApiService::localList(ListQuery query)
{
    try {
        const ListPage local = co_await localPage(std::move(query));
        co_return eleveListResult(local, true);
    } catch (const std::exception &e) {
        logEleveLine(QStringLiteral("❌ EleveApiService: lecture locale échouée - %1").arg(QString::fromUtf8(e.what())));
    }
    co_return eleveFailure(QStringLiteral("Erreur lors de la lecture locale des élèves"));
}

// Offline it reads the local table at once. Online it asks the server and then chooses between
// that failure and the local rows, depending on whether the back end refused, answered otherwise
// or could not be reached.
QCoro::Task<QVariantMap> EleveApiService::getEleves(ListQuery query)
{
    if (!isOnline()) {
        logEleveLine(QStringLiteral("📱 EleveApiService: Mode offline - Lecture SQLite"));
        QVariantMap local = co_await localList(std::move(query));
        co_return local;
    }
    // Stays empty when page() throws, which keeps an unexpected exception apart from a failure
    // that page() reported itself.
    std::optional<RestResult<ListPage>> server;
    try {
        // The query is passed as a copy because the local fallbacks below still need it.
        server = co_await page(query);
    } catch (const std::exception &e) {
        logEleveLine(QStringLiteral("❌ EleveApiService: Erreur inattendue - %1").arg(QString::fromUtf8(e.what())));
    }
    // There is no server message to show here, so a local result is used even when it has no rows.
    if (!server) {
        QVariantMap local = co_await localList(std::move(query));
        co_return local.value(QStringLiteral("success")).toBool() ? local : eleveFailure(kElevesUnexpected);
    }
    if (server->ok())
        co_return eleveListResult(*server->value, false);
    // A failure without the key gives 0, meaning that no response arrived.
    const int status = server->failure.value(QStringLiteral("status_code")).toInt();
    // The back end said no to this user: its cache is not shown instead.
    if (status == 401 || status == 403)
        co_return server->failure;
    // A 404 or 422 counts as answered; 500, 503 and 0 do not.
    const bool answered = status > 0 && status < 500;
    if (!answered)
        logEleveLine(QStringLiteral("⚠️ EleveApiService: API élèves échouée, fallback local"));
    QVariantMap local = co_await localList(std::move(query));
    const bool localOk = local.value(QStringLiteral("success")).toBool();
    // After an outage even an empty local list is returned. After an answered failure the local
    // rows must not be empty: a 422 with no local match returns the back end's message, not a
    // blank list.
    if (localOk && (!answered || !local.value(QStringLiteral("data")).toList().isEmpty()))
        co_return local;
    co_return server->failure;
}

void EleveApiService::cachePageInBackground(QVariantList items)
{
    if (items.isEmpty())
        return;
    // After the caller has its page: the writes never hold it back.
    QPointer<EleveApiService> self(this);
    // Passing `this` as the context cancels the timer if the service is destroyed first. The task
    // is not awaited, so a failed write shows only in the log.
    QTimer::singleShot(0, this, [self, items]() {
        if (self)
            self->cacheElevesFromList(items);
    });
}

// Writes listed students to the local table. Database exceptions and failed rows are logged and
// not passed on, so a cache problem does not spoil an answer that the server gave.
QCoro::Task<void> EleveApiService::cacheElevesFromList(QVariantList items)
{
    QList<QVariantMap> maps;
    const std::optional<qint64> instanceId = resolveInstanceId();
    for (const QVariant &item : items) {
        if (!json::isMap(item))
            continue;
        QVariantMap map = asMap(item);
        // A row that names no establishment gets the current one, because local reads pass an
        // establishment to the DAO. A value already in the row is kept.
        if (map.value(QStringLiteral("instance_id")).isNull() && instanceId)
            map.insert(QStringLiteral("instance_id"), *instanceId);
        maps.append(std::move(map));
    }
    if (maps.isEmpty())
        co_return;
    try {
        // The entries are messages of failed writes; blank ones carry nothing to report and are
        // skipped.
        const QStringList failures = co_await m_dao->insertOrUpdatePage(std::move(maps));
        for (const QString &failure : failures)
            if (!failure.isEmpty())
                logEleveLine(QStringLiteral("⚠️ EleveApiService: cache élève échoué - %1").arg(failure));
    } catch (const std::exception &e) {
        logEleveLine(QStringLiteral("⚠️ EleveApiService: cache élève échoué - %1").arg(QString::fromUtf8(e.what())));
    }
}

// ---- Parent lookup ----

std::optional<QString> EleveApiService::parentPhoneDigits(const QString &telephone)
{
    // Reduces a number to the digits used for matching. "+00 123 456 789" has 11 digits and keeps
    // its last nine, "123456789", so a country prefix makes no difference. "12345678" is kept
    // whole, and "1234567" is refused as too short to search with.
    QString digits = digitsOnly(telephone);
    if (digits.size() > 9)
        digits = digits.right(9);
    if (digits.size() < 8)
        return std::nullopt;
    return digits;
}

// Looks up a parent and the children by phone in the local table alone, online or not. The result
// holds one `parent` map, built from the first matching row, and the list of `eleves`.
QCoro::Task<QVariantMap> EleveApiService::searchParentElevesByPhoneLocal(QString telephone)
{
    const std::optional<QString> digits = parentPhoneDigits(telephone);
    if (!digits)
        co_return eleveFailure(QStringLiteral("Numéro de téléphone invalide"));
    QList<QVariantMap> found;
    try {
        std::optional<qint64> ownChildrenOf;
        // The cast gives null when the session is of another kind or absent; ownChildrenOf then
        // stays unset and the search goes by the number.
        auto *jwt = dynamic_cast<JwtApiService *>(session());
        if (jwt && jwt->isParentRole()) {
            // A parent sees the children of the account, whatever number
            // is typed; a parent session without an id sees none.
            ownChildrenOf = jwt->scopedParentUserId().value_or(0);
        }
        // The class restriction goes into the query with the number, so the search cannot widen
        // what a restricted user sees.
        const std::optional<QList<qint64>> scope = co_await currentUserScopedClasseIds();
        found = co_await m_dao->queryByParentPhone(*digits, scope, resolveInstanceId(), ownChildrenOf);
    } catch (const std::exception &e) {
        logEleveLine(QStringLiteral("❌ EleveApiService: recherche parent locale - %1").arg(QString::fromUtf8(e.what())));
    }
    // A failed read also ends here, since it leaves the list empty: the caller gets the same text
    // and the log holds the cause.
    if (found.isEmpty())
        co_return eleveFailure(QStringLiteral("Aucun élève trouvé pour ce numéro de téléphone"));

    QVariantMap parent;
    // Looks for a row whose parent really has the typed number. This can differ from the first
    // row, for instance when a parent's session returned the account's own children whatever was
    // typed.
    for (const QVariantMap &eleve : std::as_const(found)) {
        const QVariantMap utilisateur = asMap(eleve.value(QStringLiteral("utilisateur")));
        const QString phone = textOr(utilisateur.value(QStringLiteral("telephone")));
        // Compares digits only, so a stored "+00 123 456 789" still matches "123456789" in spite
        // of its prefix and spaces.
        if (phone.isEmpty() || !digitsOnly(phone).contains(*digits))
            continue;
        parent = {{QStringLiteral("parentId"), utilisateur.value(QStringLiteral("id"))},
                  {QStringLiteral("telephone"), phone}};
        for (const char *key : {"nom", "prenom", "email", "adresse", "profession"})
            parent.insert(QLatin1String(key), textOr(utilisateur.value(QLatin1String(key))));
        break;
    }
    // No row carried the number: the id comes from the first student and the phone is the typed
    // digits. The other keys are set to empty texts, so both branches give the same keys.
    if (parent.isEmpty()) {
        parent = {{QStringLiteral("parentId"), found.first().value(QStringLiteral("utilisateur_id"))},
                  {QStringLiteral("telephone"), *digits}};
        for (const char *key : {"nom", "prenom", "email", "adresse", "profession"})
            parent.insert(QLatin1String(key), QString());
    }
    QVariantList eleves;
    for (const QVariantMap &eleve : std::as_const(found))
        eleves.append(eleve);
    co_return QVariantMap{{QStringLiteral("success"), true},
                          {QStringLiteral("data"), QVariantMap{{QStringLiteral("parent"), parent},
                                                               {QStringLiteral("eleves"), eleves}}},
                          {QStringLiteral("fromCache"), true}};
}

// ---- Reconciliation ----

QCoro::Task<bool> EleveApiService::sessionSeesWholeEstablishment()
{
    // False for a parent and for a user limited to some classes, including one limited to an empty
    // list, since that scope is still set. Only an unset scope means no restriction, which
    // reconciliation needs before it marks rows deleted.
    auto *jwt = dynamic_cast<JwtApiService *>(session());
    if (jwt && jwt->isParentRole())
        co_return false;
    const std::optional<QList<qint64>> scope = co_await currentUserScopedClasseIds();
    co_return !scope.has_value();
}

// Reads the server's list page by page, stores its rows and collects their ids, then marks as
// deleted the local students missing from them. Deletion comes last and only if the read was
// complete, not empty and made by an unrestricted session with the fence still valid. An early
// return still reports what was counted so far.
QCoro::Task<EleveApiService::Reconciliation> EleveApiService::reconcileLocalElevesWithServer(
    std::optional<SyncFence> fence)
{
    Reconciliation out;
    if (!isOnline())
        co_return out;
    // Without a fence this is false throughout, as in the run that follows an import.
    const auto fenceFell = [&fence]() { return fence && !fence->stillValid(); };
    try {
        // Taken once before the loop, so that the requests, the stored rows and the final deletion
        // concern the same establishment even if the current one changes meanwhile.
        const std::optional<qint64> instanceId = fence ? fence->instanceId() : resolveInstanceId();
        const bool wholeEstablishment = co_await sessionSeesWholeEstablishment();
        // A set, so a student who appears on two pages because the list shifted between requests
        // counts once.
        QSet<qint64> ids;
        for (int page = 1;; ++page) {
            QUrlQuery url = listQuery(page, kReconcilePageSize);
            if (instanceId)
                url.addQueryItem(QStringLiteral("instance_id"), QString::number(*instanceId));
            Reply reply = co_await call(HttpRequest::get(kResource, url));
            // The session may have changed while the request was pending. Checking before the rows
            // are stored keeps an outdated answer out of the local table.
            if (fenceFell())
                co_return out;
            // `complete` is still unset here, so an interrupted read deletes nothing; rows of
            // earlier pages stay stored.
            if (!reply.succeeded()) {
                logEleveLine(QStringLiteral("⚠️ EleveApiService: reconcile interrompu (page %1, HTTP %2)")
                                 .arg(page)
                                 .arg(reply.status()));
                co_return out;
            }
            const ApiEnvelope envelope = ApiEnvelope::fromResponse(*reply.response());
            const QJsonArray items = envelope.data().toArray();
            QList<QVariantMap> listed;
            listed.reserve(items.size());
            for (const QJsonValue &item : items) {
                if (!item.isObject())
                    continue;
                const QJsonObject json = item.toObject();
                if (const auto id = eleveJsonId(json.value(QStringLiteral("id"))))
                    ids.insert(*id);
                QVariantMap map = json.toVariantMap();
                if (map.value(QStringLiteral("instance_id")).isNull() && instanceId)
                    map.insert(QStringLiteral("instance_id"), *instanceId);
                listed.append(std::move(map));
            }
            if (!listed.isEmpty()) {
                // Rows are stored page by page, so a read that breaks off at page 4 still leaves
                // pages 1 to 3 refreshed.
                const QStringList failures = co_await m_dao->insertOrUpdatePage(std::move(listed));
                for (const QString &failure : failures)
                    if (!failure.isEmpty())
                        logEleveLine(QStringLiteral("⚠️ EleveApiService: cache élève échoué - %1").arg(failure));
            }
            // Updated on each page, so the early returns below carry the number of distinct ids
            // read so far.
            out.listed = int(ids.size());
            const auto pagination = envelope.pagination();
            // An answer without paging data is taken as the last page, which ends the loop after
            // this round.
            const int lastPage = pagination ? pagination->lastPage : page;
            const int answered = pagination ? pagination->currentPage : page;
            // An empty page before the last, a page other than the one
            // asked, or the cap: the pages after it were never read.
            if (items.isEmpty() || answered != page || page >= lastPage || page >= PagedRead::kMaxPages) {
                // Page 3 of 3, answered as 3, is complete. An empty page 2 of 3 is not, nor is a
                // request for page 2 answered as page 1: students on the unread pages would look
                // deleted.
                out.complete = page >= lastPage && answered == page;
                break;
            }
        }
        if (!out.complete) {
            logEleveLine(QStringLiteral("⚠️ EleveApiService: reconcile incomplet, rien n'est marqué supprimé"));
            co_return out;
        }
        // An empty page 1 of 1 counts as complete, yet with no ids to keep the deletion would
        // cover the whole establishment. It is therefore treated as no information.
        if (ids.isEmpty()) {
            logEleveLine(QStringLiteral("⚠️ EleveApiService: reconcile ignoré (aucun élève renvoyé)"));
            co_return out;
        }
        if (!wholeEstablishment) {
            // The back end lists what this session may see, not every
            // student of the establishment.
            logEleveLine(QStringLiteral("ℹ️ EleveApiService: reconcile limité à la portée de la session, rien n'est marqué supprimé"));
            co_return out;
        }
        // Checked again because storing the last page suspended the coroutine after the previous
        // check.
        if (fenceFell())
            co_return out;
        // The ids are those to keep. The establishment goes along so that the deletion is bounded
        // by what was listed.
        out.markedDeleted = co_await m_dao->markDeletedExcept(ids, instanceId);
        logEleveLine(QStringLiteral("✅ EleveApiService: reconcile OK (%1 élèves)").arg(ids.size()));
    } catch (const std::exception &e) {
        logEleveLine(QStringLiteral("⚠️ EleveApiService: reconcile échoué - %1").arg(QString::fromUtf8(e.what())));
    }
    co_return out;
}

// ---- One student ----

QCoro::Task<std::optional<QVariantMap>> EleveApiService::cachedCopy(qint64 id)
{
    // A missing row and a failed read both give nothing, the latter with a log line, so getEleve()
    // can move on to its own failure text.
    std::optional<QVariantMap> cached;
    try {
        cached = co_await m_dao->getById(id);
    } catch (const std::exception &e) {
        logEleveLine(QStringLiteral("❌ EleveApiService: lecture locale élève %1 - %2").arg(id).arg(QString::fromUtf8(e.what())));
    }
    if (!cached)
        co_return std::nullopt;
    co_return QVariantMap{{QStringLiteral("success"), true},
                          {QStringLiteral("data"), *cached},
                          {QStringLiteral("fromCache"), true}};
}

// Asks the server first and stores the answer. A 401 or 403 is returned as it is; after other
// failures a cached copy wins over the error, and the error is shown only when there is none.
QCoro::Task<QVariantMap> EleveApiService::getEleve(qint64 id)
{
    if (!isOnline()) {
        logEleveLine(QStringLiteral("📱 EleveApiService: Mode offline - Lecture SQLite élève %1").arg(id));
        const std::optional<QVariantMap> cached = co_await cachedCopy(id);
        co_return cached ? *cached : eleveFailure(QStringLiteral("Élève non trouvé localement"));
    }
    std::optional<Reply> reply;
    try {
        reply = co_await call(HttpRequest::get(itemPath(kResource, id)));
    } catch (const std::exception &e) {
        logEleveLine(QStringLiteral("❌ EleveApiService: Erreur inattendue - %1").arg(QString::fromUtf8(e.what())));
    }
    if (reply && reply->succeeded()) {
        const QJsonValue data = reply->body().value(QStringLiteral("data"));
        if (data.isObject()) {
            // Goes through the list writer with a single entry, so the missing establishment is
            // filled in the same way. Unlike the list, this write is awaited before the answer is
            // returned.
            const QVariantList one{data.toObject().toVariantMap()};
            co_await cacheElevesFromList(one);
        }
        co_return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("data"), data.toVariant()}};
    }
    // Has to come before the cache lookup: a user who was refused this student must not be shown
    // the stored copy.
    if (reply && reply->answered() && (reply->status() == 401 || reply->status() == 403))
        co_return eleveAnswerFailure(*reply->response(), QStringLiteral("Élève non trouvé"));
    // Also reached on a 404, so a student the server no longer finds is still shown while a local
    // copy exists.
    const std::optional<QVariantMap> cached = co_await cachedCopy(id);
    if (cached)
        co_return *cached;
    if (!reply)
        co_return eleveFailure(kElevesUnexpected);
    if (reply->answered())
        co_return eleveAnswerFailure(*reply->response(), QStringLiteral("Élève non trouvé"));
    // What remains is a 5xx or no response; handleHttpError() covers both.
    co_return handleHttpError(reply->result.error(), QStringLiteral("la récupération de l'élève"));
}

// The common path of calls that have no local copy. The OnlineCall carries the request and the
// texts for each outcome, so a caller only describes its call. The order is connection, token,
// request, then the body's `success`.
QCoro::Task<QVariantMap> EleveApiService::online(OnlineCall c)
{
    if (!isOnline()) {
        logEleveLine(QStringLiteral("📱 EleveApiService: hors ligne - %1").arg(c.action));
        co_return eleveFailure(c.unavailable);
    }
    // A call that needs a token stops before the request is sent, with the same text as when
    // offline.
    if (c.needsToken) {
        const bool tokenHeld = co_await hasJwtToken();
        if (!tokenHeld)
            co_return eleveFailure(c.unavailable);
    }
    try {
        Reply reply = co_await call(c.request);
        // HTTP failures such as a 422 are handled here, so the first validation message is what
        // the user sees.
        if (!reply.result.ok())
            co_return handleHttpError(reply.result.error(), c.action);
        const QJsonObject body = reply.body();
        // A 2xx whose body refuses gives only a message, without `status_code` or `errors`.
        if (!body.value(QStringLiteral("success")).toBool(false))
            co_return eleveFailure(eleveTextOr(body, "message", c.failureDefault));
        const QJsonValue data = body.value(QStringLiteral("data"));
        // `emptyData` stands in for a null or missing `data`, which lets a caller settle the type
        // it gets back.
        QVariantMap result{{QStringLiteral("success"), true},
                           {QStringLiteral("data"), data.isNull() || data.isUndefined() ? c.emptyData : data.toVariant()}};
        const QString message = eleveTextOr(body, "message", c.successDefault);
        // The key is left out when neither the back end nor the call has a text, so readers must
        // not count on it.
        if (!message.isEmpty())
            result.insert(QStringLiteral("message"), message);
        co_return result;
    } catch (const std::exception &e) {
        logEleveLine(QStringLiteral("❌ EleveApiService: Erreur inattendue - %1").arg(QString::fromUtf8(e.what())));
    }
    co_return eleveFailure(kElevesUnexpected);
}

// Reads no local copy, so without a connection the caller gets the `unavailable` text, not older
// grades.
QCoro::Task<QVariantMap> EleveApiService::getGrades(qint64 id)
{
    OnlineCall c;
    c.request = HttpRequest::get(itemPath(kResource, id) + QStringLiteral("/grades"));
    c.unavailable = QStringLiteral("Connexion requise pour charger les notes");
    c.failureDefault = QStringLiteral("Erreur lors de la récupération des notes");
    c.action = QStringLiteral("la récupération des notes");
    QVariantMap result = co_await online(std::move(c));
    co_return result;
}

QCoro::Task<QVariantMap> EleveApiService::getFormData()
{
    OnlineCall c;
    c.request = HttpRequest::get(kResource + QStringLiteral("/form-data"));
    // Makes online() look for a token first, so a session without one fails here without a
    // request.
    c.needsToken = true;
    c.unavailable = QStringLiteral("Connexion requise pour charger les données");
    c.failureDefault = QStringLiteral("Erreur lors de la récupération des données");
    c.action = QStringLiteral("la récupération des données de formulaire");
    QVariantMap result = co_await online(std::move(c));
    co_return result;
}

QCoro::Task<QVariantMap> EleveApiService::getScolariteActuelle(qint64 id)
{
    OnlineCall c;
    c.request = HttpRequest::get(itemPath(kResource, id) + QStringLiteral("/scolarite-actuelle"));
    c.unavailable = kElevesNeedConnection;
    c.failureDefault = QStringLiteral("Erreur");
    c.action = QStringLiteral("la récupération des frais de scolarité");
    QVariantMap result = co_await online(std::move(c));
    co_return result;
}

// Reads the image into memory, then posts it as a multipart form. Connectivity is tested before
// the file is touched and again in online(), since it may have changed by then.
QCoro::Task<QVariantMap> EleveApiService::updatePhoto(qint64 id, QString imagePath)
{
    if (!isOnline()) {
        logEleveLine(QStringLiteral("📱 EleveApiService: hors ligne - la mise à jour de la photo"));
        co_return eleveFailure(QStringLiteral("Connexion requise pour mettre à jour la photo"));
    }
    QFile file(imagePath);
    // A blank path is refused without trying to open it. The caller gets the general error text,
    // and the log tells that the photo was the cause.
    if (imagePath.trimmed().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        logEleveLine(QStringLiteral("❌ EleveApiService: photo illisible"));
        co_return eleveFailure(kElevesUnexpected);
    }
    // The bytes are read and the file closed before the request is awaited, so the upload does not
    // hold the file open.
    const QByteArray bytes = file.readAll();
    file.close();
    OnlineCall c;
    c.request = HttpRequest::post(itemPath(kResource, id) + QStringLiteral("/photo"));
    QList<MultipartPart> parts{MultipartPart::file(QStringLiteral("photo"), eleveFileNameOf(imagePath), bytes,
                                                   eleveImageType(imagePath))};
    c.request.withMultipart(std::move(parts));
    c.unavailable = QStringLiteral("Connexion requise pour mettre à jour la photo");
    c.successDefault = QStringLiteral("Photo mise à jour avec succès");
    c.failureDefault = QStringLiteral("Erreur lors de la mise à jour de la photo");
    c.action = QStringLiteral("la mise à jour de la photo");
    QVariantMap result = co_await online(std::move(c));
    co_return result;
}

QCoro::Task<QVariantMap> EleveApiService::deletePhoto(qint64 id)
{
    OnlineCall c;
    c.request = HttpRequest::del(itemPath(kResource, id) + QStringLiteral("/photo"));
    c.unavailable = QStringLiteral("Connexion requise pour supprimer la photo");
    c.successDefault = QStringLiteral("Photo supprimée avec succès");
    c.failureDefault = QStringLiteral("Erreur lors de la suppression de la photo");
    c.action = QStringLiteral("la suppression de la photo");
    QVariantMap result = co_await online(std::move(c));
    co_return result;
}

// ---- Transfers ----

QCoro::Task<QVariantMap> EleveApiService::getTransfertsList()
{
    OnlineCall c;
    c.request = HttpRequest::get(kResource + QStringLiteral("/transferts-list"));
    c.needsToken = true;
    c.unavailable = kElevesNeedConnection;
    c.failureDefault = QStringLiteral("Erreur");
    c.action = QStringLiteral("la récupération des transferts");
    // Null `data` becomes an empty map here, so the caller can look up keys directly.
    c.emptyData = QVariantMap();
    QVariantMap result = co_await online(std::move(c));
    co_return result;
}

QCoro::Task<QVariantMap> EleveApiService::getEcolesForTransfer()
{
    OnlineCall c;
    c.request = HttpRequest::get(kResource + QStringLiteral("/ecoles-for-transfer"));
    c.needsToken = true;
    c.unavailable = kElevesNeedConnection;
    c.failureDefault = QStringLiteral("Erreur");
    c.action = QStringLiteral("la récupération des écoles");
    // Null `data` becomes an empty list here, because the caller expects schools to iterate over.
    c.emptyData = QVariantList();
    QVariantMap result = co_await online(std::move(c));
    co_return result;
}

QCoro::Task<QVariantMap> EleveApiService::getTransferFormData(QString type)
{
    QUrlQuery url;
    url.addQueryItem(QStringLiteral("type"), type);
    OnlineCall c;
    c.request = HttpRequest::get(kResource + QStringLiteral("/transfer-form-data"), url);
    c.needsToken = true;
    c.unavailable = kElevesNeedConnection;
    c.failureDefault = QStringLiteral("Erreur");
    c.action = QStringLiteral("la récupération des données de transfert");
    QVariantMap result = co_await online(std::move(c));
    co_return result;
}

// Posts the same two ids as executeTransfertClasse(), to the `/preview` route below it. A change
// to the body of one probably concerns the other.
QCoro::Task<QVariantMap> EleveApiService::previewTransfertClasse(qint64 id, qint64 classeId, qint64 groupeId)
{
    const QJsonObject body{{QStringLiteral("classe_id"), classeId}, {QStringLiteral("groupe_id"), groupeId}};
    OnlineCall c;
    c.request = HttpRequest::post(itemPath(kResource, id) + QStringLiteral("/transfert-classe/preview"), body);
    c.needsToken = true;
    c.unavailable = kElevesNeedConnection;
    c.failureDefault = QStringLiteral("Erreur prévisualisation");
    c.action = QStringLiteral("la prévisualisation du transfert");
    QVariantMap result = co_await online(std::move(c));
    co_return result;
}

QCoro::Task<QVariantMap> EleveApiService::executeTransfertClasse(qint64 id, qint64 classeId, qint64 groupeId,
                                                                 std::optional<QString> option)
{
    QJsonObject body{{QStringLiteral("classe_id"), classeId}, {QStringLiteral("groupe_id"), groupeId}};
    // A blank option is left out of the body rather than sent as an empty text: "  " is omitted
    // and " x " is sent as "x".
    if (option && !option->trimmed().isEmpty())
        body.insert(QStringLiteral("option"), option->trimmed());
    OnlineCall c;
    c.request = HttpRequest::post(itemPath(kResource, id) + QStringLiteral("/transfert-classe"), body);
    c.needsToken = true;
    c.unavailable = kElevesNeedConnection;
    // Shown when the back end confirms without a message of its own.
    c.successDefault = QStringLiteral("OK");
    c.failureDefault = QStringLiteral("Erreur transfert");
    c.action = QStringLiteral("le transfert de classe");
    QVariantMap result = co_await online(std::move(c));
    co_return result;
}

QCoro::Task<QVariantMap> EleveApiService::executeTransfertEcole(qint64 id, qint64 instanceId)
{
    // The establishment is sent as given. It names the one in the transfer request, so it does not
    // go through resolveInstanceId(), which the other calls use for the current one.
    const QJsonObject body{{QStringLiteral("instance_id"), instanceId}};
    OnlineCall c;
    c.request = HttpRequest::post(itemPath(kResource, id) + QStringLiteral("/transfert-ecole"), body);
    c.unavailable = kElevesNeedConnection;
    c.successDefault = QStringLiteral("OK");
    c.failureDefault = QStringLiteral("Erreur transfert");
    c.action = QStringLiteral("le transfert d'école");
    QVariantMap result = co_await online(std::move(c));
    co_return result;
}

// ---- Exports, import, matricule and file ----

QCoro::Task<QVariantMap> EleveApiService::downloadElevesListExport(ListQuery filters, QString path, QString action,
                                                                   QString defaultMessage)
{
    if (!isOnline())
        co_return eleveFailure(kElevesNeedConnection);
    try {
        QUrlQuery url;
        // The filters are those of the list, but page and size are not sent, so the export is not
        // cut to the page on screen.
        addEleveFilters(url, filters);
        HttpRequest request = HttpRequest::get(path, url);
        // The limit is set for this request alone, leaving time for the back end to build and send
        // a whole file.
        request.withTimeout(std::chrono::seconds(120));
        Reply reply = co_await call(std::move(request));
        const HttpResponse *response = reply.response();
        // Only a missing response is handled here. A 5xx goes on to the next check, where the
        // message in its body can still be used.
        if (!response)
            co_return handleHttpError(reply.result.error(), action);
        const QByteArray &bytes = response->body;
        // Three cases are refused: a status outside 2xx, an empty body, and a 200 that carries
        // JSON such as {"success": false}. Without the last one the caller would save an error
        // text as a PDF or workbook.
        if (!eleveIs2xx(response->status) || bytes.isEmpty() || eleveBodyIsJsonDocument(*response)) {
            // The back end's error document, never saved as the export.
            const QString message = eleveDocumentMessage(bytes);
            co_return eleveFailure(message.isEmpty() ? defaultMessage : message);
        }
        co_return QVariantMap{{QStringLiteral("success"), true}, {QStringLiteral("data"), bytes}};
    } catch (const std::exception &e) {
        co_return eleveFailure(QStringLiteral("Erreur inattendue: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<QVariantMap> EleveApiService::downloadElevesPdfExport(ListQuery filters)
{
    QVariantMap result = co_await downloadElevesListExport(std::move(filters), kResource + QStringLiteral("/export-pdf"),
                                                           QStringLiteral("l'export PDF"),
                                                           QStringLiteral("Erreur lors de l'export PDF"));
    co_return result;
}

QCoro::Task<QVariantMap> EleveApiService::downloadElevesExcelExport(ListQuery filters)
{
    QVariantMap result = co_await downloadElevesListExport(
        std::move(filters), kResource + QStringLiteral("/export-excel"), QStringLiteral("l'export Excel"),
        QStringLiteral("Erreur lors de l'export Excel"));
    co_return result;
}

QCoro::Task<QVariantMap> EleveApiService::downloadElevesImportTemplate()
{
    // Tested first so that being offline gives a text about the template instead of a general
    // connection error.
    if (!isOnline())
        co_return eleveFailure(QStringLiteral("Connexion requise pour télécharger le modèle"));
    const QString failure = QStringLiteral("Impossible de télécharger le modèle Excel");
    try {
        Reply reply = co_await call(HttpRequest::get(kResource + QStringLiteral("/import-template")));
        // Unlike the exports, a 5xx is handled here together with a missing response.
        if (!reply.answered())
            co_return handleHttpError(reply.result.error(), QStringLiteral("le téléchargement du modèle Excel"));
        const HttpResponse &response = *reply.response();
        if (!eleveIs2xx(response.status) || response.body.isEmpty() || eleveBodyIsJsonDocument(response)) {
            // The body's message is used only under a 2xx status. For a refusal such as 404 the
            // fixed text is shown instead.
            const QString message = eleveIs2xx(response.status) ? eleveDocumentMessage(response.body) : QString();
            co_return eleveFailure(message.isEmpty() ? failure : message);
        }
        // The content is under `bytes`, not `data` as in the exports, next to a suggested file
        // name.
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("bytes"), response.body},
                              {QStringLiteral("filename"), QStringLiteral("modele_eleves.xlsx")}};
    } catch (const std::exception &e) {
        logEleveLine(QStringLiteral("❌ EleveApiService: modèle Excel - %1").arg(QString::fromUtf8(e.what())));
    }
    co_return eleveFailure(kElevesUnexpected);
}

QCoro::Task<QVariantMap> EleveApiService::sendImportWorkbook(QString route, QString path, QString fileName,
                                                             std::optional<qint64> instanceId, int receiveSeconds,
                                                             QString offlineMessage, QString failureDefault,
                                                             QString action)
{
    // Shared by the preview and the import. A success carries the whole answer under `body`, and
    // the two callers take its absence as a failure. Exceptions are not caught here; both callers
    // do that with their own log line.
    if (!isOnline())
        co_return eleveFailure(offlineMessage);
    QFile file(path);
    if (path.trimmed().isEmpty() || !file.open(QIODevice::ReadOnly))
        co_return eleveFailure(QStringLiteral("Fichier Excel introuvable"));
    const QByteArray bytes = file.readAll();
    file.close();
    // A blank name falls back to the last part of the path, so the uploaded part has a name.
    const QString name = fileName.trimmed().isEmpty() ? eleveFileNameOf(path) : fileName.trimmed();
    QList<MultipartPart> parts{MultipartPart::file(
        QStringLiteral("fichier"), name, bytes, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")};
    // Uses the establishment given by the caller, or the one resolved for the session. When there
    // is none the field is left out.
    if (const auto establishment = resolveInstanceId(instanceId))
        parts << MultipartPart::field(QStringLiteral("instance_id"), QString::number(*establishment));
    HttpRequest request = HttpRequest::post(route);
    request.withMultipart(std::move(parts)).withTimeout(std::chrono::seconds(receiveSeconds));
    Reply reply = co_await call(std::move(request));
    // With no response there is only the transport error to describe. With one, even a 5xx, the
    // back end's message and errors are kept by the next branch.
    if (!reply.response())
        co_return handleHttpError(reply.result.error(), action);
    if (!reply.succeeded())
        co_return eleveAnswerFailure(*reply.response(), failureDefault);
    QVariantMap answer{{QStringLiteral("success"), true}};
    const QString message = eleveBodyText(reply.body(), "message");
    if (!message.isEmpty())
        answer.insert(QStringLiteral("message"), message);
    // Carries the raw answer to the caller, which removes it again once it has read its own keys.
    answer.insert(QStringLiteral("body"), reply.body().toVariantMap());
    co_return answer;
}

QCoro::Task<QVariantMap> EleveApiService::previewElevesImportExcel(QString path, QString fileName,
                                                                   std::optional<qint64> instanceId)
{
    QVariantMap sent;
    try {
        sent = co_await sendImportWorkbook(kResource + QStringLiteral("/import-excel/preview"), path, fileName,
                                           instanceId, 120, QStringLiteral("Connexion requise pour prévisualiser l'import"),
                                           QStringLiteral("Erreur lors de l'aperçu de l'import"),
                                           QStringLiteral("l'aperçu de l'import Excel"));
    } catch (const std::exception &e) {
        logEleveLine(QStringLiteral("❌ EleveApiService: Erreur aperçu import Excel - %1").arg(QString::fromUtf8(e.what())));
        co_return eleveFailure(kElevesUnexpected);
    }
    // No `body` means that the upload failed; the map already holds the message for the user.
    if (!sent.contains(QStringLiteral("body")))
        co_return sent;
    // take() removes the raw answer from the map, so only the named keys below reach the screen.
    const QJsonObject body = QJsonObject::fromVariantMap(sent.take(QStringLiteral("body")).toMap());
    // The back end may put these values in `data` or at the top of the body; the two helpers look
    // in that order and give an empty list or 0 when a value is missing.
    sent.insert(QStringLiteral("preview"), eleveImportList(body, "preview"));
    sent.insert(QStringLiteral("valid"), eleveImportCount(body, "valid"));
    sent.insert(QStringLiteral("invalid"), eleveImportCount(body, "invalid"));
    sent.insert(QStringLiteral("existing_count"), eleveImportCount(body, "existing_count"));
    sent.insert(QStringLiteral("warnings"), eleveImportList(body, "warnings"));
    sent.insert(QStringLiteral("errors"), eleveImportList(body, "errors"));
    co_return sent;
}

// Uploads the workbook, then reconciles the local table before returning. The reconciliation's
// outcome is not consulted: the import has already taken place, so a failure to refresh does not
// turn it into an error.
QCoro::Task<QVariantMap> EleveApiService::importElevesExcel(QString path, QString fileName,
                                                            std::optional<qint64> instanceId)
{
    QVariantMap sent;
    try {
        sent = co_await sendImportWorkbook(kResource + QStringLiteral("/import-excel"), path, fileName, instanceId,
                                           180, QStringLiteral("Connexion requise pour importer les élèves"),
                                           QStringLiteral("Erreur lors de l'import Excel"),
                                           QStringLiteral("l'import Excel des élèves"));
    } catch (const std::exception &e) {
        logEleveLine(QStringLiteral("❌ EleveApiService: Erreur import Excel - %1").arg(QString::fromUtf8(e.what())));
        co_return eleveFailure(kElevesUnexpected);
    }
    // Returning here keeps a refused import from starting a full read of the list.
    if (!sent.contains(QStringLiteral("body")))
        co_return sent;
    const QJsonObject body = QJsonObject::fromVariantMap(sent.take(QStringLiteral("body")).toMap());
    // The imported students are in the cache before the list is shown again.
    co_await reconcileLocalElevesWithServer();
    // Filled in only when the back end sent no message, so its own wording is kept.
    if (!sent.contains(QStringLiteral("message")))
        sent.insert(QStringLiteral("message"), QStringLiteral("Import effectué"));
    sent.insert(QStringLiteral("created"), eleveImportCount(body, "created"));
    sent.insert(QStringLiteral("updated"), eleveImportCount(body, "updated"));
    sent.insert(QStringLiteral("skipped"), eleveImportCount(body, "skipped"));
    sent.insert(QStringLiteral("errors"), eleveImportList(body, "errors"));
    co_return sent;
}

QCoro::Task<QVariantMap> EleveApiService::updateMatricule(qint64 id, QString matricule)
{
    if (!isOnline())
        co_return eleveFailure(QStringLiteral("Connexion requise pour modifier le matricule"));
    try {
        // Spaces around the number are removed before sending. A blank input is sent as an empty
        // text, which leaves the decision to the back end.
        const QJsonObject body{{QStringLiteral("matricule"), matricule.trimmed()}};
        HttpRequest request = HttpRequest::post(itemPath(kResource, id) + QStringLiteral("/matricule"), body);
        request.withTimeout(std::chrono::seconds(20));
        Reply reply = co_await call(std::move(request));
        // A 5xx or missing response is reported as a connection or server failure, while the next
        // check keeps the status and errors of a refusal.
        if (!reply.answered())
            co_return handleHttpError(reply.result.error(), QStringLiteral("la mise à jour du matricule"));
        if (!reply.succeeded())
            co_return eleveAnswerFailure(*reply.response(), QStringLiteral("Erreur lors de la mise à jour du matricule"));
        const QJsonObject answer = reply.body();
        // The answer goes to the caller only; the local table is not written here.
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("data"), answer.value(QStringLiteral("data")).toVariant()},
                              {QStringLiteral("message"), eleveTextOr(answer, "message", QStringLiteral("Matricule mis à jour"))}};
    } catch (const std::exception &e) {
        logEleveLine(QStringLiteral("❌ EleveApiService: updateMatricule - %1").arg(QString::fromUtf8(e.what())));
    }
    co_return eleveFailure(kElevesUnexpected);
}

// Sends the student's file as a multipart form, which lets the photo travel with the text fields.
// The form is built in full before the request starts.
QCoro::Task<QVariantMap> EleveApiService::updateEleve(qint64 id, FileUpdate update)
{
    if (!isOnline())
        co_return eleveFailure(QStringLiteral("Connexion requise pour mettre à jour l'élève"));
    try {
        QList<MultipartPart> parts;
        // Captures the list by reference, so it must not be called after the parts are moved into
        // the request.
        const auto field = [&parts](const char *name, const QString &value) {
            parts << MultipartPart::field(QLatin1String(name), value);
        };
        // Plain text fields are sent even when empty, so a cleared field reaches the back end as
        // cleared. The optional ones, genre and birth date, are left out when unset.
        field("nom", update.nom);
        field("prenom", update.prenom);
        if (update.genre)
            field("genre", *update.genre);
        field("pere", update.pere);
        field("mere", update.mere);
        // An invalid date is left out like a missing one. A valid one is sent as year, month and
        // day, for example 2010-09-01.
        if (update.dateNaissance && update.dateNaissance->isValid())
            field("date_naissance", update.dateNaissance->toString(Qt::ISODate));
        field("lieu_naissance", update.lieuNaissance);
        field("telephone", update.telephone);
        field("telephone2", update.telephone2);
        field("adresse", update.adresse);
        field("email", update.email);
        if (!update.photoPath.trimmed().isEmpty()) {
            QFile photo(update.photoPath);
            // Caught at the end of this method: a photo that cannot be read stops the update
            // before anything is sent, instead of saving the text without it.
            if (!photo.open(QIODevice::ReadOnly))
                throw std::runtime_error("photo illisible");
            parts << MultipartPart::file(QStringLiteral("photo"), eleveFileNameOf(update.photoPath), photo.readAll(),
                                         eleveImageType(update.photoPath));
        }
        HttpRequest request = HttpRequest::post(itemPath(kResource, id) + QStringLiteral("/update"));
        request.withMultipart(std::move(parts));
        Reply reply = co_await call(std::move(request));
        if (!reply.answered())
            co_return handleHttpError(reply.result.error(), QStringLiteral("la mise à jour de l'élève"));
        if (!reply.succeeded())
            co_return eleveAnswerFailure(*reply.response(), QStringLiteral("Erreur lors de la mise à jour de l'élève"));
        const QJsonObject answer = reply.body();
        co_return QVariantMap{
            {QStringLiteral("success"), true},
            {QStringLiteral("data"), answer.value(QStringLiteral("data")).toVariant()},
            {QStringLiteral("message"), eleveTextOr(answer, "message", QStringLiteral("Informations élève mises à jour"))}};
    } catch (const std::exception &e) {
        logEleveLine(QStringLiteral("❌ EleveApiService: updateEleve - %1").arg(QString::fromUtf8(e.what())));
    }
    co_return eleveFailure(kElevesUnexpected);
}

// ---- Synchronisation ----

TableSyncConfig EleveApiService::syncConfig()
{
    // Describes the student table to the synchronisation. The configuration borrows this pointer
    // and the service itself, so it must not be used after the service is gone.
    const EleveDao *dao = m_dao.get();
    TableSyncConfig c;
    c.key = QStringLiteral("eleves");
    c.resource = kResource;
    c.label = QStringLiteral("élèves");
    c.table = &dao->table();
    // Calls a free coroutine instead of being one: a coroutine lambda would lose its captures if
    // the lambda were destroyed while suspended. The second argument is not used.
    c.store = [dao](QJsonObject json, bool) { return storeListedEleve(dao, std::move(json)); };
    c.pullFirst = true;
    c.pull = false;
    // The edits above go straight to the back end and queue no local change, which leaves nothing
    // here for a push to send.
    c.push = false;
    c.successLine = QStringLiteral("✅ SyncService: eleves synchronisés");
    // Binds the service now and leaves the fence as the remaining argument, supplied when the step
    // is run.
    c.afterRun = std::bind_front(&reconcileElevesInRun, this);
    return c;
}

} // namespace app
