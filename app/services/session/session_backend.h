#pragma once

#include <QCoroTask>

namespace app {

class HttpClient;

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
    // Signs out and shows the sign-in page.
    virtual QCoro::Task<void> expireSession() = 0;
};

} // namespace app
