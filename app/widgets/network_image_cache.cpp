/*
 * Fetches images over HTTP in a coroutine and keeps the decoded ones in a memory cache limited by
 * bytes. A fetch first settles the back end's address, then uses it to decide whether the image
 * may be requested at all and whether identity headers, credentials and cookies go along. fetch
 * fills the cache but does not read it, so a caller wanting a kept image asks cached first.
 */
#include "app/widgets/network_image_cache.h"

#include "app/services/http/backend_origin.h"
#include "app/services/http/http_client.h"
#include "app/services/http/http_transport.h"

#include "app/core/service_registry.h"
#include "app/services/session/jwt_api_service.h"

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

NetworkImageCache::NetworkImageCache() = default;

QString NetworkImageCache::baseUrl() const
{
    if (!m_baseUrl.isEmpty())
        return m_baseUrl;
    // The session is looked up on each call, so one registered later is picked up without setting
    // anything here.
    if (auto *session = ServiceRegistry::instance().findOrNull<JwtApiService>())
        return session->baseUrl();
    return defaultApiBaseUrl();
}

bool NetworkImageCache::mayCarryCredentials(const QUrl &url, const QUrl &base)
{
    return BackendOrigin::mayCarryCredentials(url, base);
}

HeaderMap NetworkImageCache::headersFor(const QUrl &url, const HeaderMap &headers, const QUrl &base)
{
    if (BackendOrigin::mayCarryCredentials(url, base))
        return headers;
    HeaderMap out;
    // For an address outside the back end's origin, a map with Authorization and Accept comes out
    // with Accept alone.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (!BackendOrigin::isCredentialHeader(it.key()))
            out.insert(it.key(), it.value());
    }
    return out;
}

std::optional<QImage> NetworkImageCache::cached(const QString &key) const
{
    if (key.isEmpty())
        return std::nullopt;
    // The copy shares its pixels with the entry and stays valid if the cache later evicts it.
    if (const QImage *image = m_images.object(key))
        return *image;
    return std::nullopt;
}

void NetworkImageCache::clear()
{
    m_images.clear();
}

// The arguments are taken by value because the coroutine can resume after the caller's own
// variables are gone.
QCoro::Task<std::optional<QImage>> NetworkImageCache::fetch(QUrl url, HeaderMap headers, QString cacheKey,
                                                            int timeoutMs)
{
    // Photo and logo addresses come from the back end or a cached row.
    const QUrl base(baseUrl());
    if (!BackendOrigin::mayFollow(url, base))
        co_return std::nullopt;
    QNetworkRequest request(url);
    // The installation's identity, as every client's requests to the back end.
    if (BackendOrigin::mayCarryCredentials(url, base)) {
        const auto identity = co_await HttpTransport::identityHeaders();
        for (const auto &h : identity)
            request.setRawHeader(h.first, h.second);
    }
    // Set after the identity headers, so a caller's header of the same name replaces the identity
    // one.
    const HeaderMap sent = headersFor(url, headers, base);
    for (auto it = sent.cbegin(); it != sent.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
    if (!BackendOrigin::mayCarryCredentials(url, base))
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    // A transfer stopped by this timeout finishes with an error and so gives no image.
    request.setTransferTimeout(timeoutMs);
    // A redirect must not carry the token to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    HttpTransport::prepare(request);
    // The wait is skipped for a finished reply, whose signal would not come again. The QPointer
    // tells afterwards whether the reply was destroyed during the wait.
    QPointer<QNetworkReply> reply = HttpTransport::sharedManager()->get(request);
    if (!reply->isFinished())
        co_await qCoro(reply.data(), &QNetworkReply::finished);
    if (!reply)
        co_return std::nullopt;
    reply->deleteLater();
    // Without an HTTP response the attribute is invalid and converts to 0, which fails the test
    // for 200.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError || status != 200 || body.isEmpty())
        co_return std::nullopt;
    QImage image;
    if (!image.loadFromData(body))
        co_return std::nullopt;
    // The cost is the decoded size: 1000 by 1000 pixels at 4 bytes cost 4,000,000, so 16 such
    // images fit in the 64 MiB limit. The cache owns the copy and deletes it at once if it alone
    // exceeds the limit, hence the separate local image that is returned.
    if (!cacheKey.isEmpty())
        m_images.insert(cacheKey, new QImage(image), int(std::max<qsizetype>(1, image.sizeInBytes())));
    co_return image;
}

} // namespace app
