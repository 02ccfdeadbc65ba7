/*
 * Draws the logo image, or a vector school icon when no image loaded. The image is loaded once in
 * the constructor, and each paint event then picks one of the two drawings. Both scale with the
 * widget's box and are centred in it.
 */
#include "app/core/constants/app_logo.h"

#include "app/core/constants/dynamic_app_colors.h"
#include "app/utils/assets_dir.h"

#include <QPainter>
#include <QPainterPath>

namespace app {

AppLogo::AppLogo(int width, int height, QWidget *parent)
    : QWidget(parent)
    , m_size(width, height)
    , m_image(AssetsDir::filePath(assetPath()))
{
    setObjectName(QStringLiteral("app_logo"));
    setFixedSize(m_size);
}

void AppLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    if (!m_image.isNull()) {
        // Contain: the whole image, scaled to fit, centred.
        QSizeF fitted = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(box.center());
        painter.drawPixmap(target, m_image, QRectF(m_image.rect()));
        return;
    }
    paintSchoolIcon(painter, box);
}

void AppLogo::paintSchoolIcon(QPainter &painter, const QRectF &box) const
{
    // A school building: a roof over a body with a door, in rounded strokes.
    const double side = std::min(box.width(), box.height());
    QRectF icon(0, 0, side, side);
    icon.moveCenter(box.center());
    // The icon is laid out on a 24-unit grid: a side of 48 gives u = 2, so the 1.8-unit stroke is
    // 3.6 pixels wide.
    const double u = side / 24.0;
    QPen pen(appColors().primary(), 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF o = icon.topLeft();
    QPainterPath roof;
    roof.moveTo(o + QPointF(3 * u, 10 * u));
    roof.lineTo(o + QPointF(12 * u, 4 * u));
    roof.lineTo(o + QPointF(21 * u, 10 * u));
    painter.drawPath(roof);
    // The body starts at y = 10, where the roof ends, and the door below shares its bottom edge at
    // y = 20.
    painter.drawRoundedRect(QRectF(o + QPointF(5 * u, 10 * u), QSizeF(14 * u, 10 * u)), 1.5 * u, 1.5 * u);
    painter.drawRoundedRect(QRectF(o + QPointF(10 * u, 14 * u), QSizeF(4 * u, 6 * u)), 0.8 * u, 0.8 * u);
}

} // namespace app
