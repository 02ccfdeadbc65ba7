#include "app/services/http/http_transport.h"

#include "app/services/http/environment_proxy_factory.h"

#include "app/utils/app_info.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>

namespace app {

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

} // namespace app
