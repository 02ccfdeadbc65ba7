#include "app/services/http/http_transport.h"

#include "app/services/http/environment_proxy_factory.h"

#include "app/utils/app_info.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>

namespace app {

namespace {

struct IdentitySource {
    QPointer<const QObject> owner;
    HttpTransport::DeviceIdSource source;
};

IdentitySource &identitySource()
{
    static IdentitySource installed;
    return installed;
}

} // namespace

QByteArray HttpTransport::userAgent()
{
    return "Tavelo/" + AppInfo::version().toUtf8();
}

QNetworkAccessManager *HttpTransport::sharedManager()
{
    // A QPointer so that a test application torn down and rebuilt gets a new one.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        QCoreApplication *application = QCoreApplication::instance();
        Q_ASSERT(application && QThread::currentThread() == application->thread());
        manager = new QNetworkAccessManager(application);
        manager->setProxyFactory(new EnvironmentProxyFactory());
        // Deleted while the application is still whole: left to the
        // application's children, it would go after ~QCoreApplication has
        // run, and its HTTP thread, still handling the last sockets'
        // events, would call into the half-destroyed application.
        qAddPostRoutine([]() { delete manager.data(); });
    }
    return manager;
}

void HttpTransport::prepare(QNetworkRequest &request)
{
    if (!request.hasRawHeader("User-Agent"))
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
}

void HttpTransport::setDeviceIdSource(const QObject *owner, DeviceIdSource source)
{
    identitySource() = IdentitySource{owner, std::move(source)};
}

void HttpTransport::clearDeviceIdSource(const QObject *owner)
{
    if (identitySource().owner == owner)
        identitySource() = IdentitySource{};
}

QCoro::Task<QList<QPair<QByteArray, QByteArray>>> HttpTransport::identityHeaders()
{
    QList<QPair<QByteArray, QByteArray>> headers;
    // Copied: the source may be replaced while it is read.
    const IdentitySource installed = identitySource();
    if (installed.owner && installed.source) {
        const QString deviceId = co_await installed.source();
        if (!deviceId.isEmpty())
            headers.append({QByteArrayLiteral("X-Device-Id"), deviceId.toUtf8()});
    }
    headers.append({QByteArrayLiteral("X-Client-Platform"), QByteArray(kClientPlatform)});
    co_return headers;
}

} // namespace app
