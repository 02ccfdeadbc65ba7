#include "app/services/session/session_interceptor.h"

#include "app/services/http/http_client.h"
#include "app/services/session/session_backend.h"
#include "app/services/session/session_refresher.h"
#include "app/services/session/session_store.h"

#include <QDebug>
#include <QStringList>

namespace app {

namespace {

const QString kInterceptorTag = QStringLiteral("JWT API:");

} // namespace

SessionInterceptor::SessionInterceptor(SessionStore &store, SessionRefresher &refresher, SessionBackend &backend)
    : m_store(store)
    , m_refresher(refresher)
    , m_backend(backend)
{
}

bool SessionInterceptor::isPublicAuthPath(const QString &path)
{
    static const char *const publicPaths[] = {"/auth/login", "/auth/register", "/auth/forgot",
                                              "/auth/reset", "/auth/otp",      "/demande"};
    for (const char *p : publicPaths) {
        if (path.contains(QLatin1String(p)))
            return true;
    }
    return false;
}

QCoro::Task<void> SessionInterceptor::onRequest(HttpRequest &request)
{
    if (!isPublicAuthPath(request.path)) {
        const QString token = co_await m_store.token();
        if (!token.isEmpty())
            request.setHeader("Authorization", "Bearer " + token.toUtf8());
    }
    const QString deviceId = co_await m_store.deviceId();
    request.setHeader("X-Device-Id", deviceId.toUtf8());
    request.setHeader("X-Client-Platform", "windows");
}

QCoro::Task<void> SessionInterceptor::onResponse(const HttpRequest &, const HttpResponse &)
{
    m_backend.markServerReachable();
    co_return;
}

QCoro::Task<HttpResult> SessionInterceptor::onError(const HttpRequest &request, HttpError error)
{
    const QString path = request.path;
    const int status = error.status();
    if (isNetworkError(error))
        m_backend.markServerUnreachable();
    else if (error.response)
        m_backend.markServerReachable();

    if (path == QLatin1String("/auth/logout") && (status == 401 || status == 403))
        co_return HttpResult(std::move(error));

    if (status == 403 && path != QLatin1String("/auth/login") && path != QLatin1String("/auth/verify-2fa")
        && path != QLatin1String("/auth/logout") && error.response->isObject()) {
        const QJsonValue code = error.response->object().value(QStringLiteral("error"));
        static const QStringList blocking{QStringLiteral("school_not_active"), QStringLiteral("account_deleted"),
                                          QStringLiteral("account_not_validated"), QStringLiteral("account_disabled")};
        if (code.isString() && blocking.contains(code.toString())) {
            qDebug().noquote() << "⛔" << kInterceptorTag << "accès refusé par le serveur:" << code.toString();
            co_await m_backend.expireSession();
            co_return HttpResult(std::move(error));
        }
    }

    if (status == 401 && path != QLatin1String("/auth/refresh") && path != QLatin1String("/auth/logout")
        && request.mayReplayAfter401(true)) {
        // A 401 that arrives while a refresh runs waits for it and shares
        // its outcome instead of failing with a token that is renewed.
        const bool joined = m_refresher.isRefreshing();
        const bool refreshed = co_await m_refresher.refreshShared();
        QString token;
        if (refreshed)
            token = co_await m_store.token();
        if (refreshed && !token.isEmpty()) {
            HttpRequest replay = request;
            replay.isReplay = true;
            replay.setHeader("Authorization", "Bearer " + token.toUtf8());
            HttpResult replayed = co_await m_backend.sessionClient()->send(replay);
            if (replayed.ok())
                co_return replayed;
            qDebug().noquote() << "⚠️" << kInterceptorTag << "nouvel envoi après rafraîchissement échoué:" << path
                               << replayed.error().describe();
            co_return HttpResult(std::move(error));
        }
        // The request that started the refresh decides about the session.
        if (joined)
            co_return HttpResult(std::move(error));
        if (m_refresher.lastRefreshFailedOnNetwork() || isNetworkError(error))
            co_return HttpResult(std::move(error));
        qDebug().noquote() << "⚠️" << kInterceptorTag << "session expirée (401 sans rafraîchissement possible)";
        co_await m_backend.expireSession();
        co_return HttpResult(std::move(error));
    }

    if (status == 401 && path == QLatin1String("/auth/refresh")) {
        qDebug().noquote() << "⚠️" << kInterceptorTag << "rafraîchissement refusé (401)";
        co_await m_backend.expireSession();
    }
    co_return HttpResult(std::move(error));
}

} // namespace app
