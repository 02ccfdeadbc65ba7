#include "app/services/http/http_transport.h"

#include "app/services/http/environment_proxy_factory.h"
#include "app/services/http/http_client.h"

#include <QNetworkAccessManager>

namespace app {

void HttpTransport::apply(HttpClient *client)
{
    client->network()->setProxyFactory(new EnvironmentProxyFactory());
    client->setUserAgent(userAgent());
}

} // namespace app
