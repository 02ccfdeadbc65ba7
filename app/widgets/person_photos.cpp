/*
 * Turns a stored photo path into candidate addresses and tries them in turn until one yields an
 * image. loadPersonPhotoMemoryImage() first awaits the session's headers, then walks
 * candidateUrls() through the shared NetworkImageCache. The headers sit in one process-wide cache
 * keyed by the token, which elevePhotoAuthHeaders() refills when the token changes and
 * clearHeaderCache() empties.
 */
#include "app/widgets/person_photos.h"

#include "app/core/service_registry.h"
#include "app/services/session/jwt_api_service.h"

#include <QPointer>
#include <QUrl>

#include <memory>

namespace app {

namespace {
struct HeaderCache {
    QString token;
    HeaderMap headers;
};
HeaderCache &headerCache()
{
    static HeaderCache cache;
    return cache;
}

bool isAbsolute(const QString &t)
{
    return t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://"));
}
} // namespace

QString PersonPhotos::baseUrl()
{
    return NetworkImageCache::instance().baseUrl();
}

std::optional<QString> PersonPhotos::authenticatedElevePhotoImageUrl(const QString &eleveId, const QString &photoPath)
{
    if (eleveId.isEmpty() || photoPath.isEmpty())
        return std::nullopt;
    // The path is only the value of the query, percent-encoded so that its own separators cannot
    // split it: "a/b.jpg" becomes "v=a%2Fb.jpg".
    return baseUrl() + QStringLiteral("/eleves/") + eleveId + QStringLiteral("/photo?v=")
        + QString::fromLatin1(QUrl::toPercentEncoding(photoPath));
}

std::optional<QString> PersonPhotos::publicStoragePhotoUrl(const std::optional<QString> &photoPath)
{
    if (!photoPath)
        return std::nullopt;
    // Backslashes are turned first, so that the prefix tests below have one separator to look for.
    QString t = photoPath->trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (t.isEmpty())
        return std::nullopt;
    if (isAbsolute(t))
        return t;
    // The order of the three strips matters: "/public/storage/a.jpg" loses the slash, then
    // "public/", then "storage/", and the "/storage/" added at the end is not doubled.
    while (t.startsWith(QLatin1Char('/')))
        t.remove(0, 1);
    if (t.startsWith(QLatin1String("public/")))
        t.remove(0, 7);
    if (t.startsWith(QLatin1String("storage/")))
        t.remove(0, 8);
    QString origin = baseUrl();
    if (origin.endsWith(QLatin1String("/api/")))
        origin.chop(5);
    else if (origin.endsWith(QLatin1String("/api")))
        origin.chop(4);
    return origin + QStringLiteral("/storage/") + t;
}

void PersonPhotos::clearHeaderCache()
{
    headerCache() = HeaderCache{};
}

QCoro::Task<std::optional<HeaderMap>> PersonPhotos::elevePhotoAuthHeaders()
{
    QPointer<JwtApiService> session = ServiceRegistry::instance().findOrNull<JwtApiService>();
    if (!session)
        co_return std::nullopt;
    QString token;
    try {
        token = co_await session->getToken();
    } catch (...) {
        co_return std::nullopt;
    }
    if (token.isEmpty()) {
        clearHeaderCache();
        co_return std::nullopt;
    }
    // Nothing suspends between this comparison and the refill, so the cached token and headers
    // stay a matching pair.
    HeaderCache &cache = headerCache();
    if (cache.token == token)
        co_return cache.headers;
    cache.token = token;
    cache.headers = HeaderMap{{"Authorization", "Bearer " + token.toUtf8()}, {"Accept", "image/*"}};
    co_return cache.headers;
}

QStringList PersonPhotos::candidateUrls(const std::optional<QString> &personId,
                                        const std::optional<QString> &personType, const QString &photoPath)
{
    QStringList out;
    const QString t = photoPath.trimmed();
    // Skips missing, empty and repeated addresses. An absolute path comes up twice, directly and
    // through publicStoragePhotoUrl(), and is kept once when both forms agree.
    const auto add = [&](const std::optional<QString> &url) {
        if (url && !url->isEmpty() && !out.contains(*url))
            out << *url;
    };
    if (isAbsolute(t))
        add(t);
    if (personType.value_or(QString()) == QLatin1String("eleve") && personId && !personId->trimmed().isEmpty())
        add(authenticatedElevePhotoImageUrl(personId->trimmed(), photoPath));
    add(publicStoragePhotoUrl(photoPath));
    return out;
}

// The arguments are taken by value because the coroutine suspends, and references to the caller's
// temporaries could dangle by then.
QCoro::Task<std::optional<QImage>> PersonPhotos::loadPersonPhotoMemoryImage(std::optional<QString> personId,
                                                                             std::optional<QString> personType,
                                                                             std::optional<QString> photoPath)
{
    if (!photoPath || photoPath->trimmed().isEmpty())
        co_return std::nullopt;
    // Without a session the load still goes on with this header alone, which leaves the public
    // address a chance.
    HeaderMap headers{{"Accept", "image/*"}};
    const std::optional<HeaderMap> auth = co_await elevePhotoAuthHeaders();
    if (auth) {
        for (auto it = auth->cbegin(); it != auth->cend(); ++it)
            headers.insert(it.key(), it.value());
    }
    for (const QString &url : candidateUrls(personId, personType, *photoPath)) {
        std::optional<QImage> image = co_await NetworkImageCache::instance().fetch(QUrl(url), headers, {}, 15000);
        if (image)
            co_return image;
    }
    co_return std::nullopt;
}

} // namespace app
