/*
 * Decides from URLs alone where credentials may be sent and which addresses may be requested.
 * Following is the wider rule: HTTPS to another host passes it but not the credential rule, so a
 * caller needs both checks.
 */
#include "app/services/http/backend_origin.h"

#include <QHostAddress>

namespace app {

namespace {

int effectivePortOf(const QUrl &url)
{
    // A port left out equals the scheme's default, so an HTTPS address with 443 written out
    // matches one without it.
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

bool isLoopbackHost(const QString &host)
{
    // Names are not resolved: apart from "localhost", only a literal loopback IP counts.
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

} // namespace

bool BackendOrigin::isSameOrigin(const QUrl &url, const QUrl &baseUrl)
{
    if (!url.isValid() || !baseUrl.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return isWebScheme(scheme) && scheme == baseUrl.scheme().toLower()
           && url.host().compare(baseUrl.host(), Qt::CaseInsensitive) == 0
           && effectivePortOf(url) == effectivePortOf(baseUrl);
}

bool BackendOrigin::mayCarryCredentials(const QUrl &url, const QUrl &baseUrl)
{
    if (!isSameOrigin(url, baseUrl))
        return false;
    return url.scheme().toLower() == QLatin1String("https") || isLoopbackHost(url.host());
}

bool BackendOrigin::mayFollow(const QUrl &url, const QUrl &baseUrl)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // Plain HTTP passes only through the same-origin test.
    return url.scheme().toLower() == QLatin1String("https") || isSameOrigin(url, baseUrl);
}

bool BackendOrigin::isCredentialHeader(const QByteArray &name)
{
    const QByteArray lower = name.trimmed().toLower();
    return lower == "authorization" || lower == "cookie" || lower == "proxy-authorization";
}

} // namespace app
