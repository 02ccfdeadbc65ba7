/*
 * Tints a widget by redrawing it through a pixmap: setPosition stores where the band sits and asks
 * for a repaint, and draw then builds the gradient, multiplies it in and cuts the result back to
 * the widget's own shape.
 */
#include "app/widgets/shimmer_effect.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace app {

ShimmerEffect::ShimmerEffect(const QColor &base, const QColor &highlight, QObject *parent)
    : QGraphicsEffect(parent)
    , m_base(base)
    , m_highlight(highlight)
{
}

void ShimmerEffect::setPosition(double p)
{
    m_position = p;
    update();
}

void ShimmerEffect::draw(QPainter *painter)
{
    QPoint origin;
    QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    {
        QPainter p(&pixmap);
        const QRectF box(QPointF(0, 0), pixmap.deviceIndependentSize());
        QLinearGradient band(box.topLeft(), box.topRight());
        // Stops must rise; a clamped stop equal to the previous one is nudged.
        double last = -1.0;
        const auto stop = [&](double at, const QColor &c) {
            at = std::clamp(at, 0.0, 1.0);
            if (at <= last)
                at = std::min(1.0, last + 1e-6);
            band.setColorAt(at, c);
            last = at;
        };
        // At 0.5 the stops fall at 0.2, 0.5 and 0.8; at 0.1 the first is clamped from −0.2 to 0.
        stop(m_position - 0.3, m_base);
        stop(m_position, m_highlight);
        stop(m_position + 0.3, m_base);
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        p.fillRect(box, band);
        // The fill also coloured pixels that were transparent. A second copy of the source
        // restores the alpha, because this pixmap has been painted over.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawPixmap(0, 0, sourcePixmap(Qt::LogicalCoordinates, nullptr, QGraphicsEffect::NoPad));
    }
    painter->drawPixmap(origin, pixmap);
}

} // namespace app
