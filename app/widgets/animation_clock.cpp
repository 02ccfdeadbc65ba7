/*
 * Turns time into frames: a frame runs the delayed callbacks that are due and then emits the tick
 * that drives the animations. In real time a 16 ms timer makes the frames and runs only while
 * there are listeners or waiting callbacks; a manual clock makes them inside advance.
 */
#include "app/widgets/animation_clock.h"

#include <QTimer>

#include <algorithm>

namespace app {

namespace {
// Becomes null when the installed clock is destroyed, and the real-time clock takes over again.
QPointer<AnimationClock> g_current;
} // namespace

AnimationClock::AnimationClock(Mode mode, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
{
    m_elapsed.start();
    if (m_mode == Mode::RealTime) {
        m_timer = new QTimer(this);
        m_timer->setInterval(16);
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(m_timer, &QTimer::timeout, this, [this]() { frame(now()); });
    }
}

AnimationClock::~AnimationClock() = default;

AnimationClock *AnimationClock::current()
{
    if (g_current)
        return g_current;
    static AnimationClock *realTime = new AnimationClock(Mode::RealTime);
    return realTime;
}

void AnimationClock::setCurrent(AnimationClock *clock)
{
    g_current = clock;
}

qint64 AnimationClock::now() const
{
    return m_mode == Mode::Manual ? m_manualNow : m_elapsed.elapsed();
}

void AnimationClock::advance(qint64 ms)
{
    if (m_mode != Mode::Manual)
        return;
    while (ms > 0) {
        // A step of 40 gives three frames, of 16, 16 and 8 ms.
        const qint64 step = std::min<qint64>(ms, 16);
        m_manualNow += step;
        ms -= step;
        frame(m_manualNow);
    }
}

void AnimationClock::callLater(qint64 delayMs, QObject *context, std::function<void()> callback)
{
    // A negative delay counts as zero. Even then the callback waits for the next frame and is not
    // called from here.
    m_pending.push_back(Pending{now() + std::max<qint64>(0, delayMs), context, std::move(callback)});
    updateTimer();
}

void AnimationClock::addListener()
{
    ++m_listeners;
    updateTimer();
}

void AnimationClock::removeListener()
{
    m_listeners = std::max(0, m_listeners - 1);
    updateTimer();
}

void AnimationClock::frame(qint64 at)
{
    // Callbacks due now run before the frame's listeners, so that an
    // animation started by one is drawn in this very frame.
    std::vector<Pending> due;
    // Due entries leave the list before any callback runs, because a callback may call callLater
    // and grow the list during the loop. They run in the order they were added, not by due time.
    // Entries whose context is gone are dropped the same way.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->due <= at || !it->context) {
            due.push_back(std::move(*it));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending &p : due) {
        if (p.context)
            p.callback();
    }
    Q_EMIT tick(at);
    // The last waiting callback may have gone in this frame, so the timer may stop now.
    updateTimer();
}

void AnimationClock::updateTimer()
{
    if (!m_timer)
        return;
    const bool needed = m_listeners > 0 || !m_pending.empty();
    if (needed && !m_timer->isActive())
        m_timer->start();
    else if (!needed && m_timer->isActive())
        m_timer->stop();
}

} // namespace app
