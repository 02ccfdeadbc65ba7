/*
 * Paints a widget's pixmap through a scale, an offset and an opacity; the setters skip unchanged
 * values and ask for a repaint, and boundingRectFor tells Qt how far the result reaches.
 */
#include "app/widgets/transform_effect.h"

#include <QPainter>

#include <algorithm>

namespace app {

TransformEffect::TransformEffect(QObject *parent)
    : QGraphicsEffect(parent)
{
}

void TransformEffect::setScale(double scale)
{
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    updateBoundingRect();
    update();
}

void TransformEffect::setOpacity(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    // Fading does not change the area covered, so the bounding rectangle is left alone here.
    update();
}

void TransformEffect::setOffset(const QPointF &offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    updateBoundingRect();
    update();
}

QRectF TransformEffect::boundingRectFor(const QRectF &rect) const
{
    // A 100 × 40 source at (0, 0), scale 1.2 and offset (0, 10) gives (−10, 6, 120 × 48), united
    // with the source to (−10, 0, 120 × 54). Scales below 1 count as 1.
    const double s = std::max(1.0, m_scale);
    const QPointF c = rect.center();
    QRectF scaled(c.x() - rect.width() * s / 2, c.y() - rect.height() * s / 2, rect.width() * s, rect.height() * s);
    return scaled.translated(m_offset).united(rect);
}

void TransformEffect::draw(QPainter *painter)
{
    if (qFuzzyCompare(m_scale, 1.0) && qFuzzyCompare(m_opacity, 1.0) && m_offset.isNull()) {
        drawSource(painter);
        return;
    }
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const QRectF box(origin, pixmap.deviceIndependentSize());
    painter->save();
    // Multiplied, so that an opacity already set on the painter still counts.
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Points pass through these calls in reverse: centre to the origin, scale, then back to the
    // centre plus the offset.
    painter->translate(m_offset + box.center());
    painter->scale(m_scale, m_scale);
    painter->translate(-box.center());
    painter->drawPixmap(box.topLeft(), pixmap);
    painter->restore();
}

} // namespace app
