#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <chrono>

class QTimer;

namespace app {

class SessionBackend;
class SessionStore;

// Keeps a signed-in session alive: refreshes the access token (one refresh
// at a time), checks the token on a timer and ends a session whose token
// is gone or can no longer be refreshed, and sends the heartbeat on a timer
// and when the application becomes active again.
class SessionRefresher : public QObject {
    Q_OBJECT
public:
    SessionRefresher(SessionStore &store, SessionBackend &backend, std::chrono::milliseconds tokenCheckInterval,
                     std::chrono::milliseconds heartbeatInterval, QObject *parent = nullptr);

    // False at once while another refresh runs.
    QCoro::Task<bool> refresh();
    // Joins a refresh that runs instead of giving up.
    QCoro::Task<bool> refreshShared();
    // After a 401 on a request that carried `sentToken`: true when a newer
    // token is stored, whether this call renewed it or another did
    // meanwhile. However many requests, of whichever client, meet the 401
    // together, one refresh runs, and a token the back end refused is never
    // sent to refresh again; when this call's refresh is refused, it ends
    // the session (once).
    QCoro::Task<bool> renewAfter401(QString sentToken);
    bool isRefreshing() const { return m_isRefreshing; }
    // The last refresh could not reach the back end (or was not tried
    // because it was unreachable): the session is not to blame.
    bool lastRefreshFailedOnNetwork() const { return m_lastRefreshFailedOnNetwork; }
    // Expired, near expiry or unreadable; an unreadable token is logged.
    bool isTokenExpired(const QString &token) const;

    void startTokenCheck();
    void stopTokenCheck();
    bool isTokenCheckRunning() const;
    // Sends one heartbeat now, then one per interval, while signed in.
    void startHeartbeat();
    void stopHeartbeat();
    bool isHeartbeatRunning() const;
    // Signed in only (offline too: it probes the back end), and never two at once.
    QCoro::Task<void> sendHeartbeat();
    bool isHeartbeatInFlight() const { return m_heartbeatInFlight; }
    void applicationStateChanged(Qt::ApplicationState state);

Q_SIGNALS:
    // The end of a refresh, for callers that joined it.
    void refreshFinished(bool refreshed);

private:
    QCoro::Task<bool> runRefresh();
    QCoro::Task<void> onTokenCheckTick();

    SessionStore &m_store;
    SessionBackend &m_backend;
    std::chrono::milliseconds m_tokenCheckInterval;
    std::chrono::milliseconds m_heartbeatInterval;
    QTimer *m_tokenCheckTimer = nullptr;
    QTimer *m_heartbeatTimer = nullptr;
    bool m_isRefreshing = false;
    bool m_lastRefreshFailedOnNetwork = false;
    bool m_heartbeatInFlight = false;
    // The last token whose refresh the back end refused.
    QString m_refusedToken;
};

} // namespace app
