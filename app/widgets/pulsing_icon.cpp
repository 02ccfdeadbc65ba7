/*
 * Paints an icon scaled about its centre by a factor that follows an AnimationController. Each
 * change of value asks for a repaint, and paintEvent() works out the scale at that moment.
 */
#include "app/widgets/pulsing_icon.h"

#include "app/widgets/animation_controller.h"

#include <QEasingCurve>
#include <QPainter>

namespace app {

PulsingIcon::PulsingIcon(const QIcon &icon, const QColor &color, int size, int durationMs, QWidget *parent,
                         AnimationClock *clock)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(color)
    , m_size(size)
    , m_controller(new AnimationController(durationMs, this, clock))
{
    setFixedSize(size, size);
    connect(m_controller, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    m_controller->repeat(true);
}

double PulsingIcon::currentScale() const
{
    // Values from 0 to 1 give 1.0 to 1.2 with soft ends: 0.25 eases to 0.125 and gives 1.025,
    // while 0.5 gives 1.1.
    return 1.0 + 0.2 * QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(m_controller->value());
}

QPixmap PulsingIcon::tinted(const QIcon &icon, const QColor &color, int size, double devicePixelRatio)
{
    QPixmap pixmap = icon.pixmap(QSize(size, size), devicePixelRatio);
    if (pixmap.isNull())
        return pixmap;
    QPainter p(&pixmap);
    // SourceIn keeps the icon's transparency and replaces its colours, so the fill colours the
    // shape and not the square around it.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pixmap.rect(), color);
    return pixmap;
}

void PulsingIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double s = currentScale();
    // The steps apply to the icon in reverse: its centre moves to the origin, it is scaled there,
    // then it moves to the widget's centre.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(s, s);
    p.translate(-m_size / 2.0, -m_size / 2.0);
    p.drawPixmap(QRectF(0, 0, m_size, m_size), tinted(m_icon, m_color, m_size, devicePixelRatioF()), QRectF());
}

} // namespace app
