#pragma once

#include <QByteArray>
#include <QUrl>

namespace app {

// The one rule on where the session's credentials and the addresses handed
// out by the back end (or read from a cached row) may go. The back end's
// origin is the scheme, host and port of its base URL.
class BackendOrigin {
public:
    // Same scheme, host and port as `baseUrl`.
    static bool isSameOrigin(const QUrl &url, const QUrl &baseUrl);
    // Credentials ("Authorization", "Cookie") may go to `url`: the back
    // end's origin over HTTPS, or over plain HTTP when the back end runs on
    // this machine (development, tests).
    static bool mayCarryCredentials(const QUrl &url, const QUrl &baseUrl);
    // An address from the back end or a cached row may be requested: HTTPS
    // to any host, or the back end's own origin. Never `file:` or another
    // scheme, never plain HTTP elsewhere.
    static bool mayFollow(const QUrl &url, const QUrl &baseUrl);
    static bool isCredentialHeader(const QByteArray &name);
};

} // namespace app
