/*
 * Renews the session's token, checks it on a timer and sends heartbeats. The refresh paths meet in
 * runRefresh(), guarded by m_isRefreshing: a caller that finds a refresh running either gets false
 * at once or waits for refreshFinished and shares its result. m_lastRefreshFailedOnNetwork
 * separates a back end that could not be reached, which keeps the session, from a refusal, which
 * ends it through the backend. The timers run apart from each other and both act only while a user
 * is signed in.
 */
#include "app/services/session/session_refresher.h"

#include "app/services/http/http_client.h"
#include "app/services/http/http_transport.h"
#include "app/services/http/ordered_json_object.h"
#include "app/services/session/jwt_token.h"
#include "app/services/session/session_backend.h"
#include "app/services/session/session_store.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDebug>
#include <QTimer>

namespace app {

namespace {

const QString kRefresherTag = QStringLiteral("JWT API:");

} // namespace

SessionRefresher::SessionRefresher(SessionStore &store, SessionBackend &backend,
                                   std::chrono::milliseconds tokenCheckInterval,
                                   std::chrono::milliseconds heartbeatInterval, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_backend(backend)
    , m_tokenCheckInterval(tokenCheckInterval)
    , m_heartbeatInterval(heartbeatInterval)
{
}

bool SessionRefresher::isTokenExpired(const QString &token) const
{
    QString failure;
    const bool expired = JwtToken::isExpired(token, QDateTime::currentDateTime(), &failure);
    // An unreadable token is only logged here; the verdict is still the one JwtToken gave.
    if (!failure.isEmpty())
        qDebug().noquote() << "⚠️" << kRefresherTag << "jeton illisible:" << failure;
    return expired;
}

QCoro::Task<bool> SessionRefresher::refresh()
{
    // False here means that this call did nothing, not that the token was refused. Callers that
    // would end the session on false need refreshShared().
    if (m_isRefreshing) {
        qDebug().noquote() << "ℹ️" << kRefresherTag << "rafraîchissement déjà en cours";
        co_return false;
    }
    auto refreshed = co_await runRefresh();
    co_return refreshed;
}

QCoro::Task<bool> SessionRefresher::refreshShared()
{
    // The signal is awaited only while a refresh runs, because otherwise nothing would be sure to
    // emit it and wake the caller.
    if (m_isRefreshing) {
        const bool shared = co_await qCoro(this, &SessionRefresher::refreshFinished);
        co_return shared;
    }
    const bool refreshed = co_await runRefresh();
    co_return refreshed;
}

QCoro::Task<bool> SessionRefresher::renewAfter401(QString sentToken)
{
    // Settles the cheap cases first: a running refresh is joined, and a stored token that differs
    // from the sent one counts as renewed. With an empty sentToken that comparison is skipped and
    // the stored token is refreshed.
    if (m_isRefreshing) {
        const bool shared = co_await qCoro(this, &SessionRefresher::refreshFinished);
        co_return shared;
    }
    const QString current = co_await m_store.token();
    // A refresh may have begun while the token was read.
    if (m_isRefreshing) {
        const bool shared = co_await qCoro(this, &SessionRefresher::refreshFinished);
        co_return shared;
    }
    // Signed out meanwhile: nothing to renew.
    if (current.isEmpty())
        co_return false;
    // Renewed by a refresh that ended after this request left.
    if (!sentToken.isEmpty() && current != sentToken)
        co_return true;
    // This token already failed to refresh. A late 401 for a request sent with it gets false at
    // once, without another refresh or another end of the session.
    if (current == m_refusedToken)
        co_return false;
    const bool refreshed = co_await runRefresh();
    // After a network failure the caller gets false but the session stays, since the token was not
    // refused.
    if (refreshed || m_lastRefreshFailedOnNetwork)
        co_return refreshed;
    qDebug().noquote() << "⚠️" << kRefresherTag << "session expirée (401 sans rafraîchissement possible)";
    co_await m_backend.expireSession(SessionEnd::Expired, {});
    co_return false;
}

QCoro::Task<bool> SessionRefresher::runRefresh()
{
    // Describes the latest attempt only, so it is cleared before each one; callers read it after a
    // false result.
    m_lastRefreshFailedOnNetwork = false;
    // Returns before m_isRefreshing is set and without emitting refreshFinished. No caller can be
    // waiting, as nothing has been awaited yet.
    if (!m_backend.isOnline()) {
        m_lastRefreshFailedOnNetwork = true;
        qDebug().noquote() << "ℹ️" << kRefresherTag << "rafraîchissement reporté: serveur injoignable";
        co_return false;
    }
    // Set before the first wait, so a caller that arrives during the token read or the request
    // finds the refresh running and does not start a second one.
    m_isRefreshing = true;
    HttpClient *client = m_backend.refreshClient();
    bool refreshed = false;
    const QString token = co_await m_store.token();
    if (token.isEmpty()) {
        qDebug().noquote() << "⚠️" << kRefresherTag << "aucun jeton à rafraîchir";
    } else {
        HttpRequest request = HttpRequest::post(QStringLiteral("/auth/refresh"));
        request.setHeader("Authorization", "Bearer " + token.toUtf8());
        const HttpResult result = co_await client->send(request);
        if (result.ok()) {
            const HttpResponse &response = result.response();
            if (response.status != 200) {
                qDebug().noquote() << "⚠️" << kRefresherTag << "rafraîchissement: statut" << response.status;
            } else if (!response.isObject()) {
                qDebug().noquote() << "⚠️" << kRefresherTag << "rafraîchissement: réponse qui n'est pas un objet";
            } else {
                const QJsonObject body = response.object();
                // Looks for "access_token", then "token", then "access_token" inside "data". Only
                // a null or missing value moves on to the next place: a number in the first one
                // ends the search and is reported as an unexpected format.
                QJsonValue fresh = body.value(QStringLiteral("access_token"));
                if (fresh.isNull() || fresh.isUndefined())
                    fresh = body.value(QStringLiteral("token"));
                if (fresh.isNull() || fresh.isUndefined())
                    fresh = body.value(QStringLiteral("data")).toObject().value(QStringLiteral("access_token"));
                if (fresh.isString()) {
                    co_await m_store.saveToken(fresh.toString());
                    qDebug().noquote() << "✅" << kRefresherTag << "jeton rafraîchi";
                    refreshed = true;
                } else {
                    qDebug().noquote() << "⚠️" << kRefresherTag << "rafraîchissement: format de réponse inattendu";
                }
            }
        } else {
            const HttpError &error = result.error();
            qDebug().noquote() << "⚠️" << kRefresherTag << "rafraîchissement échoué:" << error.describe();
            if (isNetworkError(error)) {
                m_lastRefreshFailedOnNetwork = true;
                m_backend.markServerUnreachable();
            }
            if (error.status() == 401)
                qDebug().noquote() << "⚠️" << kRefresherTag << "le jeton ne peut plus être rafraîchi";
        }
    }
    // Remembered after any failure not put down to the network, an unexpected status or body
    // included. renewAfter401() consults it; refresh() and refreshShared() do not, so the timer
    // can still try this token again.
    if (!refreshed && !m_lastRefreshFailedOnNetwork && !token.isEmpty())
        m_refusedToken = token;
    // Cleared before the signal, so a slot or waiter that asks for a refresh in response is not
    // told that one is still running.
    m_isRefreshing = false;
    Q_EMIT refreshFinished(refreshed);
    co_return refreshed;
}

void SessionRefresher::startTokenCheck()
{
    // Starting again replaces the timer, so there is never a second one. The first check comes
    // after a full interval, not at once.
    delete m_tokenCheckTimer;
    m_tokenCheckTimer = new QTimer(this);
    m_tokenCheckTimer->setInterval(m_tokenCheckInterval);
    connect(m_tokenCheckTimer, &QTimer::timeout, this, [this]() { onTokenCheckTick(); });
    m_tokenCheckTimer->start();
}

void SessionRefresher::stopTokenCheck()
{
    delete m_tokenCheckTimer;
    m_tokenCheckTimer = nullptr;
}

bool SessionRefresher::isTokenCheckRunning() const
{
    return m_tokenCheckTimer && m_tokenCheckTimer->isActive();
}

QCoro::Task<void> SessionRefresher::onTokenCheckTick()
{
    if (!m_store.isLoggedIn())
        co_return;
    const QString token = co_await m_store.token();
    // Signed in but without a stored token, the session cannot be renewed, so it ends here.
    if (token.isEmpty()) {
        qDebug().noquote() << "⚠️" << kRefresherTag << "aucun jeton enregistré: déconnexion";
        co_await m_backend.expireSession(SessionEnd::Expired, {});
        co_return;
    }
    if (!isTokenExpired(token))
        co_return;
    qDebug().noquote() << "⏰" << kRefresherTag << "jeton proche de l'expiration: rafraîchissement";
    // Joins a refresh started by a 401 instead of reading its "in progress"
    // answer as a refusal.
    const auto refreshed = co_await refreshShared();
    if (refreshed)
        co_return;
    // Being unreachable proves nothing about the token, so the session is kept and the next tick
    // tries again.
    if (m_lastRefreshFailedOnNetwork) {
        qDebug().noquote() << "ℹ️" << kRefresherTag << "serveur injoignable: session conservée";
        co_return;
    }
    qDebug().noquote() << "⚠️" << kRefresherTag << "jeton expiré: déconnexion automatique";
    co_await m_backend.expireSession(SessionEnd::Expired, {});
}

void SessionRefresher::startHeartbeat()
{
    // Stops first, so a call made while signed out also ends a heartbeat left running. When signed
    // in, one beat goes out at once and the timer sends the following ones.
    stopHeartbeat();
    if (!m_store.isLoggedIn())
        return;
    sendHeartbeat();
    m_heartbeatTimer = new QTimer(this);
    m_heartbeatTimer->setInterval(m_heartbeatInterval);
    connect(m_heartbeatTimer, &QTimer::timeout, this, [this]() { sendHeartbeat(); });
    m_heartbeatTimer->start();
}

void SessionRefresher::stopHeartbeat()
{
    delete m_heartbeatTimer;
    m_heartbeatTimer = nullptr;
}

bool SessionRefresher::isHeartbeatRunning() const
{
    return m_heartbeatTimer && m_heartbeatTimer->isActive();
}

QCoro::Task<void> SessionRefresher::sendHeartbeat()
{
    // Sent while the back end is marked unreachable too: its answer is how
    // the session finds out that the back end is back.
    if (m_heartbeatInFlight || !m_store.isLoggedIn())
        co_return;
    // Keeps beats from overlapping when an answer takes longer than the interval or the
    // application becomes active meanwhile. It is set before the device id is awaited and cleared
    // whatever the outcome.
    m_heartbeatInFlight = true;
    HttpClient *client = m_backend.sessionClient();
    const QString deviceId = co_await m_store.deviceId();
    OrderedJsonObject body;
    body.insert(QStringLiteral("device_id"), deviceId);
    body.insert(QStringLiteral("platform"), QString::fromLatin1(HttpTransport::kClientPlatform));
    // The result is ignored here: the session client's handlers mark the back end reachable or not
    // and deal with a 401.
    co_await client->send(HttpRequest::post(QStringLiteral("/auth/heartbeat")).withJsonBytes(body.toJson()));
    m_heartbeatInFlight = false;
}

void SessionRefresher::applicationStateChanged(Qt::ApplicationState state)
{
    // Returning to the foreground sends a beat without waiting for the timer, and does so even if
    // the timer is stopped.
    if (state == Qt::ApplicationActive && m_store.isLoggedIn())
        sendHeartbeat();
}

} // namespace app
