/*
 * Shows a photo fetched with authentication headers, cropped to fill a fixed-size widget. Each
 * start puts up the placeholder and launches a coroutine that waits for the headers, tries the
 * image cache and then the network. Its progress is kept in m_state and announced by
 * stateChanged(). A generation counter shared with the running coroutines makes an outdated one
 * stop without touching the widget.
 */
#include "app/widgets/auth_cached_eleve_photo.h"

#include "app/widgets/network_image_cache.h"
#include "app/widgets/person_photos.h"

#include <QPainter>
#include <QPointer>

namespace app {

AuthCachedElevePhoto::AuthCachedElevePhoto(QString imageUrl, QSize size, std::function<QWidget *()> placeholder,
                                           ErrorBuilder errorBuilder, QString cacheKey, QWidget *parent)
    : QWidget(parent)
    , m_url(std::move(imageUrl))
    , m_cacheKey(std::move(cacheKey))
    , m_size(size)
    , m_placeholder(std::move(placeholder))
    , m_errorBuilder(std::move(errorBuilder))
{
    setFixedSize(size);
    start();
}

void AuthCachedElevePhoto::setSource(const QString &imageUrl, const QString &cacheKey)
{
    // An unchanged source is not loaded again, so passing the same values does not retry a failed
    // load.
    if (imageUrl == m_url && cacheKey == m_cacheKey)
        return;
    m_url = imageUrl;
    m_cacheKey = cacheKey;
    start();
}

void AuthCachedElevePhoto::showChild(QWidget *child)
{
    // The old child goes away once the event loop runs; the new one is parented after it and so
    // lies above it until then. With a null child the area is left to paintEvent.
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (m_child) {
        m_child->setParent(this);
        m_child->setGeometry(rect());
        m_child->show();
    }
}

void AuthCachedElevePhoto::start()
{
    m_state = State::WaitingHeaders;
    m_image = QImage();
    showChild(m_placeholder ? m_placeholder() : nullptr);
    // The constructor's load is number 1 and a setSource() makes it 2; when load 1 resumes it sees
    // 2 and returns.
    const quint64 generation = ++m_generation;
    // The lambda captures nothing: its parameters are copied into the coroutine frame, while
    // captures would die with the lambda object when start() returns.
    auto task = [](QPointer<AuthCachedElevePhoto> self, quint64 generation, QString url,
                   QString key) -> QCoro::Task<void> {
        const std::optional<HeaderMap> headers = co_await PersonPhotos::elevePhotoAuthHeaders();
        // The widget may have been deleted during the wait, so the pointer is tested before the
        // generation is read, here and after the fetch.
        if (!self || self->m_generation != generation)
            co_return;
        if (!headers || headers->isEmpty()) {
            self->m_state = State::Failed;
            self->m_error = QStringLiteral("missing_auth_token");
            self->showChild(self->m_errorBuilder ? self->m_errorBuilder(url, self->m_error) : nullptr);
            Q_EMIT self->stateChanged();
            co_return;
        }
        // A cached image goes straight to Shown without passing through Loading, but it still
        // needs headers to get this far.
        std::optional<QImage> image = NetworkImageCache::instance().cached(key);
        if (!image) {
            self->m_state = State::Loading;
            Q_EMIT self->stateChanged();
            image = co_await NetworkImageCache::instance().fetch(QUrl(url), *headers, key);
            if (!self || self->m_generation != generation)
                co_return;
        }
        if (!image) {
            self->m_state = State::Failed;
            self->m_error = QStringLiteral("load_failed");
            self->showChild(self->m_errorBuilder ? self->m_errorBuilder(url, self->m_error) : nullptr);
        } else {
            self->m_state = State::Shown;
            self->m_image = *image;
            self->showChild(nullptr);
            self->update();
        }
        Q_EMIT self->stateChanged();
    };
    task(QPointer<AuthCachedElevePhoto>(this), generation, m_url, m_cacheKey);
}

void AuthCachedElevePhoto::paintEvent(QPaintEvent *)
{
    if (m_state != State::Shown || m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image covers the widget and the surplus is clipped evenly: 400x200 in a 100x100 widget
    // scales to 200x100 and is drawn at x = -50.
    const QImage scaled = m_image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawImage(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
}

} // namespace app
