#include "app/widgets/network_image_cache.h"

#include "app/services/http/http_client.h"

#include "app/core/service_registry.h"
#include "app/services/session/jwt_api_service.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <QCoroSignal>

namespace app {

NetworkImageCache &NetworkImageCache::instance()
{
    static NetworkImageCache *cache = new NetworkImageCache();
    return *cache;
}

NetworkImageCache::NetworkImageCache()
    : m_network(new QNetworkAccessManager(this))
{
}

QString NetworkImageCache::baseUrl() const
{
    if (!m_baseUrl.isEmpty())
        return m_baseUrl;
    if (auto *session = ServiceRegistry::instance().findOrNull<JwtApiService>())
        return session->baseUrl();
    return defaultApiBaseUrl();
}

bool NetworkImageCache::mayCarryCredentials(const QUrl &url, const QUrl &base)
{
    if (!url.isValid() || !base.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != base.scheme().toLower() || url.host().compare(base.host(), Qt::CaseInsensitive) != 0)
        return false;
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    if (url.port(defaultPort) != base.port(defaultPort))
        return false;
    if (scheme == QLatin1String("https"))
        return true;
    // Plain HTTP only to a back end on this machine (development, tests).
    const QHostAddress host(url.host());
    return scheme == QLatin1String("http") && (host.isLoopback() || url.host() == QLatin1String("localhost"));
}

HeaderMap NetworkImageCache::headersFor(const QUrl &url, const HeaderMap &headers, const QUrl &base)
{
    if (mayCarryCredentials(url, base))
        return headers;
    HeaderMap out;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        const QByteArray name = it.key().toLower();
        if (name != "authorization" && name != "cookie")
            out.insert(it.key(), it.value());
    }
    return out;
}

std::optional<QImage> NetworkImageCache::cached(const QString &key) const
{
    if (key.isEmpty())
        return std::nullopt;
    if (const QImage *image = m_images.object(key))
        return *image;
    return std::nullopt;
}

void NetworkImageCache::clear()
{
    m_images.clear();
}

QCoro::Task<std::optional<QImage>> NetworkImageCache::fetch(QUrl url, HeaderMap headers, QString cacheKey,
                                                            int timeoutMs)
{
    if (!url.isValid() || url.scheme().isEmpty())
        co_return std::nullopt;
    QNetworkRequest request(url);
    const HeaderMap sent = headersFor(url, headers, QUrl(baseUrl()));
    for (auto it = sent.cbegin(); it != sent.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
    request.setTransferTimeout(timeoutMs);
    // A redirect must not carry the token to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QPointer<QNetworkReply> reply = m_network->get(request);
    if (!reply->isFinished())
        co_await qCoro(reply.data(), &QNetworkReply::finished);
    if (!reply)
        co_return std::nullopt;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError || status != 200 || body.isEmpty())
        co_return std::nullopt;
    QImage image;
    if (!image.loadFromData(body))
        co_return std::nullopt;
    if (!cacheKey.isEmpty())
        m_images.insert(cacheKey, new QImage(image), int(std::max<qsizetype>(1, image.sizeInBytes())));
    co_return image;
}

} // namespace app
