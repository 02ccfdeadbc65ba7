/*
 * Draws an establishment's logo in a fixed square, clipped to a circle or a rounded tile, with a
 * school icon on a gradient when there is no picture. The picture comes from a file or from an
 * address through the shared image cache. m_request numbers the changes, so a download that ends
 * late cannot replace something newer, and m_image tells whether a real picture is showing.
 */
#include "app/modules/schools/views/widgets/school_logo_view.h"

#include "app/core/constants/theme_tokens.h"
#include "app/widgets/app_icons.h"
#include "app/widgets/network_image_cache.h"

#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace app {

SchoolLogoView::SchoolLogoView(int size, bool round, QWidget *parent)
    : QLabel(parent)
    , m_size(size)
    , m_round(round)
{
    setObjectName(QStringLiteral("school_logo"));
    setFixedSize(size, size);
    showDefault();
}

void SchoolLogoView::showDefault()
{
    // A new number makes any download still under way out of date.
    ++m_request;
    m_image = false;
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels but painted in logical ones: size 40 at ratio 2 gives
    // 80 by 80 pixels, drawn as 0 to 40.
    QPixmap pixmap(QSize(m_size, m_size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ThemeTokens::current().primary;
    QColor light = accent;
    light.setAlphaF(0.8);
    QLinearGradient gradient(0, 0, m_size, m_size);
    gradient.setColorAt(0, light);
    gradient.setColorAt(1, accent);
    QPainterPath shape;
    if (m_round)
        shape.addEllipse(QRectF(0, 0, m_size, m_size));
    else
        shape.addRoundedRect(QRectF(0, 0, m_size, m_size), m_size * 0.22, m_size * 0.22);
    painter.fillPath(shape, gradient);
    // The icon takes half the side and is centred: size 40 gives an icon of 20 at offset 10.
    const int icon = m_size / 2;
    painter.drawPixmap((m_size - icon) / 2, (m_size - icon) / 2,
                       AppIcons::pixmap(QStringLiteral("school"), ThemeTokens::current().onPrimary, icon, ratio));
    painter.end();
    setPixmap(pixmap);
}

// Leaves m_request alone; its callers have already set the number that this picture belongs to.
void SchoolLogoView::showImage(const QImage &image)
{
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(QSize(m_size, m_size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    if (m_round)
        shape.addEllipse(QRectF(0, 0, m_size, m_size));
    else
        shape.addRoundedRect(QRectF(0, 0, m_size, m_size), m_size * 0.22, m_size * 0.22);
    painter.setClipPath(shape);
    // The picture fills the square and the overflow is cut evenly. At size 40 and ratio 1, a 200
    // by 100 image becomes 80 by 40, and the source starts at x 20.
    const QImage scaled = image.scaled(QSize(m_size, m_size) * ratio, Qt::KeepAspectRatioByExpanding,
                                       Qt::SmoothTransformation);
    const QRectF target(0, 0, m_size, m_size);
    const QRectF source((scaled.width() - m_size * ratio) / 2, (scaled.height() - m_size * ratio) / 2,
                        m_size * ratio, m_size * ratio);
    painter.drawImage(target, scaled, source);
    painter.end();
    setPixmap(pixmap);
    m_image = true;
}

void SchoolLogoView::showFile(const QString &path)
{
    // Raised before reading, so a pending download cannot cover the file's picture.
    ++m_request;
    QImageReader reader(path);
    // Applies the orientation stored in the file, so that a photo taken sideways appears upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        showDefault();
        return;
    }
    showImage(image);
}

void SchoolLogoView::showAddress(const std::optional<QString> &address)
{
    // The default serves as placeholder during the download and stays if it brings no image. It
    // also raises m_request, so the number must be read after it.
    showDefault();
    if (!address || address->isEmpty())
        return;
    const quint64 request = m_request;
    // The prefix keeps these entries apart from other uses of the same address in the cache.
    const QString key = QStringLiteral("school_logo:") + *address;
    if (const std::optional<QImage> cached = NetworkImageCache::instance().cached(key)) {
        showImage(*cached);
        return;
    }
    QPointer<SchoolLogoView> self(this);
    QCoro::connect(NetworkImageCache::instance().fetch(QUrl(*address), {}, key), this,
                   [self, request](std::optional<QImage> image) {
                       // A later address or file took its place meanwhile.
                       if (!self || self->m_request != request || !image)
                           return;
                       self->showImage(*image);
                   });
}

} // namespace app
