#pragma once

#include <QString>

#include <QCoroTask>

namespace app {

// What a REST client asks of the session: the bearer token before each
// request, a refresh after a 401, and the per-installation device id.
class TokenSource {
public:
    virtual ~TokenSource() = default;
    // Empty when there is no token or it cannot be read.
    virtual QCoro::Task<QString> getToken() = 0;
    // True when a new token has been stored. A caller that arrives while a
    // refresh runs waits for that refresh and shares its outcome.
    virtual QCoro::Task<bool> refreshTokenShared() = 0;
    // After a 401 on a request that carried `sentToken`: true when a newer
    // token is stored. A source that keeps one refresh for every client
    // (and ends a session whose refresh is refused) overrides it.
    virtual QCoro::Task<bool> renewAfter401(QString sentToken)
    {
        Q_UNUSED(sentToken);
        return refreshTokenShared();
    }
    virtual QCoro::Task<QString> getDeviceId() = 0;
};

} // namespace app
