#pragma once

#include <QCoroTask>
#include <QString>

namespace app {

class HttpClient;

// Why a session ends without the user asking.
enum class SessionEnd {
    // The back end refused the token and its refresh, or the token is gone.
    Expired,
    // A 403 naming a blocked account or establishment.
    AccessRefused,
};

// What the parts of the session ask of the service that owns them: its two
// clients, whether the back end may be used now, and ending the session.
class SessionBackend {
public:
    virtual ~SessionBackend() = default;
    // The client whose handlers add the bearer and the device id, refresh
    // after a 401 and end the session on a blocked account.
    virtual HttpClient *sessionClient() = 0;
    // A client without those handlers, for the refresh itself.
    virtual HttpClient *refreshClient() = 0;
    virtual bool isOnline() const = 0;
    virtual void markServerReachable() = 0;
    virtual void markServerUnreachable() = 0;
    // Signs out and shows the sign-in page with why; `notice` replaces the
    // usual words of `why` when not empty. A second call while one runs
    // does nothing: a lost session is one event.
    virtual QCoro::Task<void> expireSession(SessionEnd why, QString notice) = 0;
};

} // namespace app
