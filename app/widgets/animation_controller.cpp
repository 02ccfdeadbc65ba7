/*
 * Moves a value between 0 and 1 in step with a clock's ticks. A start records the current value
 * and time, and a tick computes the value from those two, so late or uneven frames add no drift.
 * While running, the controller counts as one listener of the clock, which keeps a real-time clock
 * ticking.
 */
#include "app/widgets/animation_controller.h"

#include "app/widgets/animation_clock.h"

#include <algorithm>

namespace app {

AnimationController::AnimationController(int durationMs, QObject *parent, AnimationClock *clock)
    : QObject(parent)
    , m_clock(clock ? clock : AnimationClock::current())
    , m_duration(durationMs > 0 ? durationMs : 1)
{
    connect(m_clock, &AnimationClock::tick, this, &AnimationController::onTick);
}

AnimationController::~AnimationController()
{
    setRunning(false);
}

void AnimationController::forward(double from)
{
    // A negative argument, the default, means to go on from the current value.
    if (from >= 0.0) {
        m_value = std::clamp(from, 0.0, 1.0);
        Q_EMIT valueChanged(m_value);
    }
    m_repeat = false;
    start(true);
}

void AnimationController::reverse()
{
    m_repeat = false;
    start(false);
}

void AnimationController::repeat(bool backAndForth)
{
    m_repeat = true;
    m_backAndForth = backAndForth;
    start(true);
}

void AnimationController::stop()
{
    setRunning(false);
}

void AnimationController::reset()
{
    setRunning(false);
    m_repeat = false;
    m_value = 0.0;
    m_status = Status::Dismissed;
    Q_EMIT valueChanged(m_value);
}

void AnimationController::start(bool forward)
{
    if (!m_clock)
        return;
    m_forward = forward;
    m_startValue = m_value;
    m_startTime = m_clock->now();
    m_status = forward ? Status::Forward : Status::Reverse;
    Q_EMIT statusChanged(m_status);
    // Does nothing when a run is already on, so a restart does not register a second listener.
    setRunning(true);
}

void AnimationController::onTick(qint64 now)
{
    if (!m_running)
        return;
    const double target = m_forward ? 1.0 : 0.0;
    // The time a full run takes is the duration; a run that starts half way
    // takes half of it.
    const double span = std::abs(target - m_startValue) * m_duration;
    const double elapsed = double(now - m_startTime);
    // With a duration of 1200, a reverse from 0.5 spans 600 ms; after 150 ms the value is 0.5 -
    // 0.5 * 0.25 = 0.375.
    double next = span <= 0.0 ? target : m_startValue + (target - m_startValue) * std::min(1.0, elapsed / span);
    const bool ended = span <= 0.0 || elapsed >= span;
    m_value = next;
    Q_EMIT valueChanged(m_value);
    if (!ended)
        return;
    if (m_repeat) {
        if (m_backAndForth) {
            m_forward = !m_forward;
            m_startValue = m_value;
        } else {
            // The jump back to 0 is not signalled; observers have just seen 1 and get the new
            // lap's value on the next tick.
            m_value = 0.0;
            m_startValue = 0.0;
        }
        m_startTime = now;
        return;
    }
    // Stopped before the signal, so a slot that starts a new run from statusChanged is not
    // cancelled afterwards.
    setRunning(false);
    m_status = m_forward ? Status::Completed : Status::Dismissed;
    Q_EMIT statusChanged(m_status);
}

void AnimationController::setRunning(bool running)
{
    // Leaves early when nothing changes, which keeps the addListener and removeListener calls
    // paired.
    if (running == m_running)
        return;
    m_running = running;
    if (!m_clock)
        return;
    if (running)
        m_clock->addListener();
    else
        m_clock->removeListener();
}

} // namespace app
