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
};

} // namespace app
