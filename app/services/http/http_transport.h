#pragma once

#include <QByteArray>

class QNetworkAccessManager;
class QNetworkRequest;

namespace app {

// The one transport of the process: a single QNetworkAccessManager for every
// client (session, feature services, image cache, reachability probe), the
// proxy from the environment and the program's user agent. TLS trust comes
// from the process-wide configuration (see TrustRoots).
class HttpTransport {
public:
    // "Tavelo/<version of this build>".
    static QByteArray userAgent();
    // Created on first use, on the application's thread and owned by the
    // application; the proxy factory is installed once here.
    static QNetworkAccessManager *sharedManager();
    // What every outgoing request carries: the user agent, unless the caller
    // chose one.
    static void prepare(QNetworkRequest &request);
};

} // namespace app
