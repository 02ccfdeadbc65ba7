/*
 * Moves a child widget up and back down in a loop by turning an animation's progress into a
 * vertical offset.
 */
#include "app/widgets/floating_dashboard_element.h"

#include "app/widgets/animation_controller.h"

#include <QEasingCurve>

#include <cmath>

namespace app {

FloatingDashboardElement::FloatingDashboardElement(QWidget *child, double amplitude, int durationMs, QWidget *parent,
                                                   AnimationClock *clock)
    : AnimatedWrapper(child, parent, clock)
    , m_amplitude(amplitude)
    , m_controller(new AnimationController(durationMs, this, this->clock()))
{
    // Rounded up to whole pixels: an amplitude of 7.5 asks for 8.
    setTopRoom(int(std::ceil(std::abs(amplitude))));
    connect(m_controller, &AnimationController::valueChanged, this, [this](double t) {
        // Y grows downwards in Qt, so the minus sign makes a positive amplitude lift the child.
        setChildOffset(QPointF(0, -m_amplitude * QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(t)));
    });
    m_controller->repeat(true);
}

} // namespace app
