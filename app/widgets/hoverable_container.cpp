/*
 * Enlarges a child and fades in an optional shadow while the pointer is over the widget. Enter and
 * leave events go through setHovered(), which runs two animations forward or backward. One drives
 * the child's scale in apply(); the other only asks for repaints, and paintEvent() reads its value
 * as the shadow's strength.
 */
#include "app/widgets/hoverable_container.h"

#include "app/widgets/animation_controller.h"

#include <QEasingCurve>
#include <QPainter>

namespace app {

HoverableContainer::HoverableContainer(QWidget *child, double hoverScale, int durationMs,
                                       std::optional<BoxShadow> hoverShadow, QWidget *parent, AnimationClock *clock)
    : AnimatedWrapper(child, parent, clock)
    , m_hoverScale(hoverScale)
    , m_shadow(std::move(hoverShadow))
    , m_controller(new AnimationController(durationMs, this, this->clock()))
    , m_shadowController(new AnimationController(200, this, this->clock()))
{
    setAttribute(Qt::WA_Hover);
    connect(m_controller, &AnimationController::valueChanged, this, &HoverableContainer::apply);
    // update() is overloaded; this picks the form without arguments, and the signal's value is
    // dropped.
    connect(m_shadowController, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

double HoverableContainer::shadowStrength() const
{
    return m_shadow ? m_shadowController->value() : 0.0;
}

void HoverableContainer::setHovered(bool hovered)
{
    // A repeated call with the same state leaves running animations alone.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    if (hovered) {
        m_controller->forward();
        m_shadowController->forward();
    } else {
        m_controller->reverse();
        m_shadowController->reverse();
    }
}

void HoverableContainer::enterEvent(QEnterEvent *event)
{
    AnimatedWrapper::enterEvent(event);
    setHovered(true);
}

void HoverableContainer::leaveEvent(QEvent *event)
{
    AnimatedWrapper::leaveEvent(event);
    setHovered(false);
}

void HoverableContainer::apply()
{
    const double t = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_controller->value());
    // With a hover scale of 1.05, an eased progress of 0.5 gives 1.025.
    setChildScale(1.0 + (m_hoverScale - 1.0) * t);
    // The shadow is sized from the child's scale, so it must be redrawn with it.
    update();
}

void HoverableContainer::paintEvent(QPaintEvent *)
{
    const double strength = shadowStrength();
    if (!m_shadow || strength <= 0.0 || !child())
        return;
    // A plain rectangle the size of the (scaled) child, its shadow spread
    // over the blur in a few fading rings.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = childScale();
    const QRectF box = child()->geometry();
    // Scaled about the centre: a box 100 wide at 1.1 becomes 110, 5 more on each side.
    QRectF scaled(box.center().x() - box.width() * s / 2, box.center().y() - box.height() * s / 2, box.width() * s,
                  box.height() * s);
    scaled.translate(m_shadow->offset);
    const int rings = 6;
    // The rings are filled rectangles that overlap, so the colour builds up towards the middle. A
    // blur of 12 makes the outermost grow by 6 and the innermost by 1, each with a sixth of the
    // alpha.
    for (int i = rings; i >= 1; --i) {
        const double grow = m_shadow->blur * i / rings / 2;
        QColor c = m_shadow->color;
        c.setAlphaF(c.alphaF() * strength / rings);
        p.fillRect(scaled.adjusted(-grow, -grow, grow, grow), c);
    }
}

} // namespace app
