#pragma once

#include <QByteArray>

namespace app {

class HttpClient;

// The transport shared by the session's clients and the reachability probe:
// the proxy from the environment and the program's user agent. TLS trust
// comes from the process-wide configuration (see TrustRoots).
class HttpTransport {
public:
    static QByteArray userAgent() { return QByteArrayLiteral("Tavelo/1.1.0"); }
    static void apply(HttpClient *client);
};

} // namespace app
