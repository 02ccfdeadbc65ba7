/*
 * Runs a whole-number label from a start value to a target. The first showing starts the run after
 * the delay, and the controller's progress then goes through apply, which eases it, rounds it and
 * writes the text. A new target picks its start value first, then replays the controller from the
 * beginning.
 */
#include "app/widgets/counting_number_animation.h"

#include "app/widgets/animation_clock.h"
#include "app/widgets/animation_controller.h"

#include <QEasingCurve>

#include <cmath>

namespace app {

CountingNumberAnimation::CountingNumberAnimation(qint64 value, int durationMs, int delayMs, QWidget *parent,
                                                 AnimationClock *clock)
    : QLabel(parent)
    , m_target(value)
    , m_duration(durationMs)
    , m_delay(delayMs)
    , m_controller(new AnimationController(durationMs, this, clock))
{
    connect(m_controller, &AnimationController::valueChanged, this, &CountingNumberAnimation::apply);
    setText(QStringLiteral("0"));
}

void CountingNumberAnimation::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    // Without this flag, hiding and showing the label again would schedule another run.
    if (m_started)
        return;
    m_started = true;
    m_controller->clock()->callLater(m_delay, this, [this]() {
        if (isVisible())
            m_controller->forward();
    });
}

void CountingNumberAnimation::setValue(qint64 value)
{
    if (value == m_target)
        return;
    m_from = m_controller->isAnimating() ? m_shown : m_target;
    m_target = value;
    m_controller->setDuration(m_duration);
    m_controller->reset();
    m_controller->forward();
}

void CountingNumberAnimation::apply(double t)
{
    // For example, from 0 to 1000 at t = 0.5 the curve gives 0.875, so the label shows 875.
    const double eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    m_shown = qint64(std::llround(double(m_from) + double(m_target - m_from) * eased));
    setText(QString::number(m_shown));
}

} // namespace app
