#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoroTask>

#include <functional>

class QNetworkAccessManager;
class QObject;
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

    // The installation's identity, which every request to the back end
    // carries whichever client sends it: "X-Device-Id" (read from the source
    // the session installs; absent without one) and "X-Client-Platform".
    static constexpr const char *kClientPlatform = "windows";
    using DeviceIdSource = std::function<QCoro::Task<QString>()>;
    // The last source installed wins; `owner` going away removes it.
    static void setDeviceIdSource(const QObject *owner, DeviceIdSource source);
    static void clearDeviceIdSource(const QObject *owner);
    static QCoro::Task<QList<QPair<QByteArray, QByteArray>>> identityHeaders();
};

} // namespace app
