/*
 * Carries the requests of a feature service from the policy it chose to a result map for its
 * callers. exchange sends through the lazily built client, whose interceptor adds the token,
 * reports reachability and handles a 401; the answer is then turned into an envelope or a failure
 * map. remove builds on exchange, while refusedPage is a separate check for the rows of a list.
 * Session and connectivity are looked up through the context at each use, and either may be null.
 */
#include "app/services/rest/rest_service_base.h"
#include "app/services/rest/page_check.h"

#include "app/services/rest/api_envelope.h"
#include "app/services/rest/retry_after.h"

#include "app/core/service_registry.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/http/http_client.h"
#include "app/services/http/token_source.h"
#include "app/services/session/jwt_api_service.h"

#include <QDebug>

namespace app {

namespace {

// The request and error handlers of a feature client.
class RestInterceptor : public HttpInterceptor {
public:
    // The service is held by plain pointer and must outlive the interceptor; the client that owns
    // the interceptor is created with that service as its parent.
    explicit RestInterceptor(RestServiceBase *service)
        : m_service(service)
    {
    }

    QCoro::Task<void> onRequest(HttpRequest &request) override
    {
        // Without a session or a token the request still goes out, just with no Authorization
        // header added here.
        TokenSource *session = m_service->session();
        if (!session)
            co_return;
        const QString token = co_await session->getToken();
        if (!token.isEmpty())
            request.setHeader("Authorization", "Bearer " + token.toUtf8());
    }

    QCoro::Task<void> onResponse(const HttpRequest &, const HttpResponse &) override
    {
        if (m_service->policy().reachability != RestPolicy::Reachability::None) {
            if (ConnectivityService *connectivity = m_service->connectivity())
                connectivity->markServerReachable();
        }
        co_return;
    }

    QCoro::Task<HttpResult> onError(const HttpRequest &request, HttpError error) override
    {
        if (m_service->policy().reachability == RestPolicy::Reachability::AnswersAndFailures) {
            if (ConnectivityService *connectivity = m_service->connectivity()) {
                // The network test comes first because the policy defines it; an error that is
                // neither a network failure nor an answer leaves the reachability as it was.
                if (m_service->isNetworkFailure(error))
                    connectivity->markServerUnreachable();
                else if (error.response)
                    connectivity->markServerReachable();
            }
        }
        // Every early exit from here on returns the original error, so the caller sees the 401 and
        // not a detail of the renewal.
        if (!request.mayReplayAfter401(m_service->policy().refreshOn401) || !error.response || error.status() != 401)
            co_return HttpResult(std::move(error));
        TokenSource *session = m_service->session();
        if (!session)
            co_return HttpResult(std::move(error));
        // With this policy a user who has no stored token gets the plain 401 and no renewal is
        // tried.
        if (m_service->policy().refreshOnlyWithStoredToken) {
            const QString stored = co_await session->getToken();
            if (stored.isEmpty())
                co_return HttpResult(std::move(error));
        }
        // One refresh for every client; a refused one ends the session.
        const QString sentToken = request.bearerToken();
        // The token this request carried is passed on, since the session may hold another one by
        // now.
        const auto refreshed = co_await session->renewAfter401(sentToken);
        if (!refreshed)
            co_return HttpResult(std::move(error));
        // Read again after the renewal, as the token fetched before it is the one that was turned
        // down.
        const QString token = co_await session->getToken();
        if (token.isEmpty())
            co_return HttpResult(std::move(error));
        // The request is const here, so a copy is changed; isReplay marks it as the second send,
        // which the 401 check above must be able to tell from the first.
        HttpRequest replay = request;
        replay.isReplay = true;
        replay.setHeader("Authorization", "Bearer " + token.toUtf8());
        HttpResult replayed = co_await m_service->client()->send(replay);
        if (replayed.ok())
            co_return replayed;
        qDebug().noquote() << "⚠️" << m_service->tag() + QStringLiteral(":") << "nouvel envoi après 401 échoué:"
                           << replayed.error().describe();
        // The replay's own error is only logged; the caller still gets the first 401, even if the
        // second send failed for another reason.
        co_return HttpResult(std::move(error));
    }

private:
    RestServiceBase *m_service;
};

} // namespace

RestContext RestContext::fromRegistry(const QString &baseUrl)
{
    RestContext context;
    context.baseUrl = baseUrl;
    // The lookup runs at each call, so a service registered after this context was made is still
    // found. An exception counts as no service.
    context.session = []() -> TokenSource * {
        try {
            return ServiceRegistry::instance().findOrNull<JwtApiService>();
        } catch (...) {
            return nullptr;
        }
    };
    context.connectivity = []() -> ConnectivityService * {
        try {
            return ServiceRegistry::instance().findOrNull<ConnectivityService>();
        } catch (...) {
            return nullptr;
        }
    };
    return context;
}

RestServiceBase::RestServiceBase(QString tag, RestPolicy policy, RestContext context, QObject *parent)
    : QObject(parent)
    , m_tag(std::move(tag))
    , m_policy(policy)
    , m_context(std::move(context))
{
    // An empty address stands for the default one, so fromRegistry can be given an empty string.
    if (m_context.baseUrl.isEmpty())
        m_context.baseUrl = defaultApiBaseUrl();
}

RestServiceBase::~RestServiceBase() = default;

TokenSource *RestServiceBase::session() const
{
    return m_context.session ? m_context.session() : nullptr;
}

ConnectivityService *RestServiceBase::connectivity() const
{
    return m_context.connectivity ? m_context.connectivity() : nullptr;
}

HttpClient *RestServiceBase::client()
{
    // Built on first use and then kept: the time-outs and the accept rule are copied into the
    // client at that moment, while the interceptor reads the policy at each request.
    if (!m_client) {
        HttpClientOptions options = HttpClientOptions::json(m_context.baseUrl);
        options.connectTimeout = m_policy.connectTimeout;
        options.receiveTimeout = m_policy.receiveTimeout;
        options.accept = m_policy.accept;
        m_client = new HttpClient(options, this);
        m_client->addInterceptor(std::make_unique<RestInterceptor>(this));
    }
    return m_client;
}

bool RestServiceBase::isOnline() const
{
    ConnectivityService *c = connectivity();
    // With no connectivity service, only RemoteApiUsableOrUnknown answers true.
    switch (m_policy.onlineGate) {
    case RestPolicy::OnlineGate::RemoteApiUsable: return c && c->canUseRemoteApi();
    case RestPolicy::OnlineGate::RemoteApiUsableOrUnknown: return !c || c->canUseRemoteApi();
    case RestPolicy::OnlineGate::NetworkFlag: return c && c->isConnected();
    }
    return false;
}

bool RestServiceBase::isNetworkFailure(const HttpError &error) const
{
    switch (m_policy.networkFailures) {
    case RestPolicy::NetworkFailures::ConnectionKinds: return isConnectionFailureKind(error);
    case RestPolicy::NetworkFailures::ConnectionKindsAndUnknown:
        return isConnectionFailureKind(error) || error.kind == HttpError::Kind::Unknown;
    // The widest choice: whatever its kind, an error counts as a network failure when no response
    // came with it.
    case RestPolicy::NetworkFailures::AnyWithoutAnswer: return !error.response.has_value();
    }
    return false;
}

QCoro::Task<HttpResult> RestServiceBase::send(HttpRequest request)
{
    auto result = co_await client()->send(std::move(request));
    co_return result;
}

QString RestServiceBase::itemPath(const QString &resource, qint64 id)
{
    QString path = resource;
    // Trailing slashes are dropped first, so "classes/" with id 7 gives "classes/7" and not
    // "classes//7".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path + QLatin1Char('/') + QString::number(id);
}

// Ends in one of four ways: a send error sets both error and failure, an unreadable read or an
// envelope that did not succeed sets failure alone, and success sets value. The text parameters
// are taken by value because the coroutine still needs them after it has been suspended.
QCoro::Task<RestResult<ApiEnvelope>> RestServiceBase::exchange(HttpRequest request, QString action, bool creation)
{
    // Must be read before the request is moved into send.
    const bool read = request.method == "GET";
    const HttpResult result = co_await send(std::move(request));
    RestResult<ApiEnvelope> out;
    if (!result.ok()) {
        out.error = result.error();
        out.failure = mapError(result.error(), action);
        co_return out;
    }
    // A read answered with no envelope at all (an HTML page, a cut body) is
    // the back end's error, not a missing network.
    if (read && PageCheck::unreadableBody(result.response())) {
        // Dereferencing is sound here: unreadableBody has just established that the body is no
        // object, and listProblem always names a problem in that case, before the empty RowShape
        // is used.
        out.failure = PageCheck::failure(action, *PageCheck::listProblem(result.response(), RowShape()),
                                         result.response().status);
        co_return out;
    }
    // A write with an unreadable body also gets here; its envelope has no success flag, so it
    // fails below with the fallback message.
    ApiEnvelope envelope = ApiEnvelope::fromResponse(result.response());
    if (!envelope.succeeded(creation)) {
        out.failure = resultFromEnvelope(envelope, QStringLiteral("Erreur lors de ") + action, creation);
        co_return out;
    }
    out.value = std::move(envelope);
    co_return out;
}

std::optional<QVariantMap> RestServiceBase::refusedPage(const ApiEnvelope &answer, const RowShape &shape,
                                                       const QString &what)
{
    // No problem means the page may be used; otherwise the returned map refuses it as a whole.
    const std::optional<QString> problem = PageCheck::listProblem(answer, shape);
    if (!problem)
        return std::nullopt;
    qDebug().noquote() << QStringLiteral("❌ %1 - %2").arg(PageCheck::unreadable(what), *problem);
    // An envelope built without a response has status 0; 200 is given instead, so the map reads as
    // an answer from the back end.
    return PageCheck::failure(what, *problem, answer.status() ? answer.status() : 200);
}

QCoro::Task<RestResult<bool>> RestServiceBase::remove(QString resource, qint64 id, QString action)
{
    HttpRequest request = HttpRequest::del(itemPath(resource, id));
    // Called without the creation flag, so only a 200 whose body has "success" true counts as
    // deleted.
    RestResult<ApiEnvelope> answer = co_await exchange(std::move(request), action);
    RestResult<bool> out;
    out.failure = answer.failure;
    out.error = answer.error;
    if (answer.ok())
        out.value = true;
    co_return out;
}

QUrlQuery RestServiceBase::listQuery(int page, int perPage, const QString &search, const QVariantMap &filters)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("page"), QString::number(page));
    query.addQueryItem(QStringLiteral("per_page"), QString::number(perPage));
    if (!search.trimmed().isEmpty())
        query.addQueryItem(QStringLiteral("search"), search.trimmed());
    for (auto it = filters.constBegin(); it != filters.constEnd(); ++it) {
        // Null and empty values are skipped, but 0 and false become "0" and "false" and are sent.
        // Unlike the search text, filter values are not trimmed.
        if (it.value().isNull() || it.value().toString().isEmpty())
            continue;
        query.addQueryItem(it.key(), it.value().toString());
    }
    return query;
}

QVariantMap RestServiceBase::mapError(const HttpError &error, const QString &action) const
{
    QVariantMap result{{QStringLiteral("success"), false}};
    // With no answer there is no status_code in the map, which tells this case from a refusal by
    // the back end.
    if (!error.response) {
        result.insert(QStringLiteral("message"), QStringLiteral("Erreur de connexion lors de ") + action);
        return result;
    }
    const ApiEnvelope envelope = ApiEnvelope::fromResponse(*error.response);
    const int status = error.response->status;
    result.insert(QStringLiteral("status_code"), status);
    if (!envelope.errors().isEmpty())
        result.insert(QStringLiteral("errors"), envelope.errors().toVariantMap());
    // The first field message replaces the envelope's general one; the full "errors" map was
    // already added above.
    if (status == 422) {
        const QString first = envelope.firstErrorMessage();
        result.insert(QStringLiteral("message"), first.isEmpty() ? QStringLiteral("Erreur de validation") : first);
        return result;
    }
    if (status == 429) {
        result.insert(QStringLiteral("message"), QStringLiteral("Trop de requêtes. Veuillez patienter quelques instants."));
        const std::optional<int> wait = RetryAfter::seconds(*error.response);
        // The key is present even when no delay was given, then with an invalid QVariant, so a
        // reader must test the value and not just the key.
        result.insert(QStringLiteral("retry_after"), wait ? QVariant(*wait) : QVariant());
        return result;
    }
    QString message = envelope.message().isEmpty() ? QStringLiteral("Erreur lors de ") + action : envelope.message();
    if (!envelope.error().isEmpty()) {
        result.insert(QStringLiteral("error"), envelope.error());
        // The detail goes on a second line unless the message already holds it: "Refusé" with
        // error "Solde insuffisant" gives two lines, "Refusé : Solde insuffisant" stays as it is.
        if (!message.contains(envelope.error()))
            message += QLatin1Char('\n') + envelope.error();
    }
    result.insert(QStringLiteral("message"), message);
    return result;
}

// Serves both outcomes, since "success" is worked out from the status and the flag together; the
// creation argument must match the one used to judge the envelope, or a 201 would read
// differently.
QVariantMap RestServiceBase::resultFromEnvelope(const ApiEnvelope &envelope, const QString &fallbackMessage,
                                                bool creation)
{
    QVariantMap result{{QStringLiteral("success"), envelope.succeeded(creation)},
                       {QStringLiteral("message"), envelope.message().isEmpty() ? fallbackMessage : envelope.message()},
                       {QStringLiteral("data"), envelope.data().toVariant()}};
    if (!envelope.errors().isEmpty())
        result.insert(QStringLiteral("errors"), envelope.errors().toVariantMap());
    if (!envelope.error().isEmpty())
        result.insert(QStringLiteral("error"), envelope.error());
    if (const auto page = envelope.pagination())
        result.insert(QStringLiteral("pagination"), page->toMap());
    return result;
}

// "success" is true although the back end has not confirmed anything; callers that need to know
// must look at "pendingSync".
QVariantMap RestServiceBase::pendingSyncResult(const QString &message, const QVariant &data)
{
    return {{QStringLiteral("success"), true},
            {QStringLiteral("pendingSync"), true},
            {QStringLiteral("message"), message},
            {QStringLiteral("data"), data}};
}

} // namespace app
