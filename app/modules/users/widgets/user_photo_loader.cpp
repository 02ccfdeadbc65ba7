/*
 * Hands out photos by address without blocking: the first image() call for an address starts a
 * fetch and answers none, and loaded() tells the caller to ask again.
 */
#include "app/modules/users/widgets/user_photo_loader.h"

#include "app/services/users/connected_user_info.h"
#include "app/widgets/network_image_cache.h"
#include "app/widgets/person_photos.h"

#include <QPointer>
#include <QUrl>

namespace app {

UserPhotoLoader &UserPhotoLoader::instance()
{
    static UserPhotoLoader loader;
    return loader;
}

QString UserPhotoLoader::addressOf(const QVariant &photo)
{
    const std::optional<QUrl> url = ConnectedUserInfo::photoUrl(photo, QUrl(PersonPhotos::baseUrl()));
    return url ? url->toString() : QString();
}

std::optional<QImage> UserPhotoLoader::image(const QString &url)
{
    if (url.isEmpty())
        return std::nullopt;
    const auto found = m_images.constFind(url);
    if (found != m_images.constEnd())
        return *found;
    if (m_asked.contains(url))
        return std::nullopt;
    // Marked before the fetch starts, as image() can be called again for the same address while it
    // is under way.
    m_asked.insert(url);
    // Self and address are parameters, not captures: a coroutine keeps its parameters across
    // co_await, while the lambda object is gone once this statement ends.
    [](QPointer<UserPhotoLoader> self, QString address) -> QCoro::Task<void> {
        // Public storage: no credentials go with it.
        const QUrl url(address);
        const HeaderMap none;
        const std::optional<QImage> fetched = co_await NetworkImageCache::instance().fetch(url, none, address);
        if (!self || !fetched || fetched->isNull())
            co_return;
        self->m_images.insert(address, *fetched);
        Q_EMIT self->loaded(address);
    }(QPointer<UserPhotoLoader>(this), url);
    return std::nullopt;
}

} // namespace app
