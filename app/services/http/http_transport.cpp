#include "http_transport.h"

#include "environment_proxy_factory.h"
#include "http_client.h"

#include <QNetworkAccessManager>

namespace app {

void HttpTransport::apply(HttpClient *client)
{
    client->network()->setProxyFactory(new EnvironmentProxyFactory());
    client->setUserAgent(userAgent());
}

} // namespace app
