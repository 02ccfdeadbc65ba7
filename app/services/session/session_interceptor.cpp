/*
 * Puts the session's token on outgoing requests and decides what an error answer means for the
 * session. Errors pass through a fixed order of cases: reachability, a refused sign-out, a blocked
 * account, a 401 that may be renewed and replayed, then a refused refresh. Renewal is left to the
 * refresher and sign-out to the backend, and the caller gets either the replay's answer or the
 * error it started with.
 */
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

// Why a blocked account or establishment is signed out: the back end's own
// words when it gave some.
QString accessRefusedNotice(const HttpResponse &response)
{
    const QJsonObject body = response.object();
    const QJsonValue message = body.value(QStringLiteral("message"));
    if (message.isString() && !message.toString().trimmed().isEmpty())
        return message.toString().trimmed();
    // Used when the message is absent, blank or not a string. "account_disabled" has no test of
    // its own and takes the last sentence.
    const QString code = body.value(QStringLiteral("error")).toString();
    if (code == QLatin1String("school_not_active"))
        return QStringLiteral("Votre établissement n'est pas actif. Vous avez été déconnecté.");
    if (code == QLatin1String("account_deleted"))
        return QStringLiteral("Votre compte a été supprimé. Vous avez été déconnecté.");
    if (code == QLatin1String("account_not_validated"))
        return QStringLiteral("Votre compte n'est pas encore validé. Vous avez été déconnecté.");
    return QStringLiteral("Votre compte a été désactivé. Vous avez été déconnecté.");
}

} // namespace

SessionInterceptor::SessionInterceptor(SessionStore &store, SessionRefresher &refresher, SessionBackend &backend)
    : m_store(store)
    , m_refresher(refresher)
    , m_backend(backend)
{
}

bool SessionInterceptor::isPublicAuthPath(const QString &path)
{
    // Matched anywhere in the path, not just at its start: "/auth/reset/confirm" counts through
    // "/auth/reset". A new route that contains one of these texts is sent without the bearer.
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
        // Without a stored token the request still leaves, just with no Authorization header.
        if (!token.isEmpty())
            request.setHeader("Authorization", "Bearer " + token.toUtf8());
    }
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
    // An error that carries an answer, even a 500, proves that the back end was reached.
    if (isNetworkError(error))
        m_backend.markServerUnreachable();
    else if (error.response)
        m_backend.markServerReachable();

    // A refused sign-out goes straight back to its caller, with no refresh and no second end of
    // the session.
    if (path == QLatin1String("/auth/logout") && (status == 401 || status == 403))
        co_return HttpResult(std::move(error));

    if (status == 403 && path != QLatin1String("/auth/login") && path != QLatin1String("/auth/verify-2fa")
        && path != QLatin1String("/auth/logout") && error.response->isObject()) {
        const QJsonValue code = error.response->object().value(QStringLiteral("error"));
        static const QStringList blocking{QStringLiteral("school_not_active"), QStringLiteral("account_deleted"),
                                          QStringLiteral("account_not_validated"), QStringLiteral("account_disabled")};
        if (code.isString() && blocking.contains(code.toString())) {
            qDebug().noquote() << "⛔" << kInterceptorTag << "accès refusé par le serveur:" << code.toString();
            // The notice is built from the answer before the error is moved into the result below.
            co_await m_backend.expireSession(SessionEnd::AccessRefused, accessRefusedNotice(*error.response));
            co_return HttpResult(std::move(error));
        }
    }

    if (status == 401 && path != QLatin1String("/auth/refresh") && path != QLatin1String("/auth/logout")
        && request.mayReplayAfter401(true)) {
        // However many requests meet the 401 together, one refresh runs; a
        // refused one ends the session once (the refresher sees to it).
        const QString sentToken = request.bearerToken();
        // The token this request carried lets the refresher see whether a newer one is already
        // stored. If the request left with A and the store now holds B, it answers true without a
        // refresh and the replay carries B.
        const bool renewed = co_await m_refresher.renewAfter401(sentToken);
        QString token;
        if (renewed)
            token = co_await m_store.token();
        if (renewed && !token.isEmpty()) {
            // The request is const, so a copy is marked as a replay and given the new token. It
            // goes through the session client, whose handlers apply to it as well.
            HttpRequest replay = request;
            replay.isReplay = true;
            replay.setHeader("Authorization", "Bearer " + token.toUtf8());
            HttpResult replayed = co_await m_backend.sessionClient()->send(replay);
            if (replayed.ok())
                co_return replayed;
            // A failed replay is only logged; the caller gets the first 401, not the replay's own
            // error.
            qDebug().noquote() << "⚠️" << kInterceptorTag << "nouvel envoi après rafraîchissement échoué:" << path
                               << replayed.error().describe();
        }
        co_return HttpResult(std::move(error));
    }

    // The refresher sends its refresh through refreshClient(), which has no such handlers, so this
    // case serves a refresh sent through the session client.
    if (status == 401 && path == QLatin1String("/auth/refresh")) {
        qDebug().noquote() << "⚠️" << kInterceptorTag << "rafraîchissement refusé (401)";
        co_await m_backend.expireSession(SessionEnd::Expired, {});
    }
    co_return HttpResult(std::move(error));
}

} // namespace app
