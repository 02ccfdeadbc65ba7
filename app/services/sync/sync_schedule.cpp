/*
 * Turns the outcome of runs and the count of probes into waits, and offers a one-shot timer to
 * wait on.
 */
#include "app/services/sync/sync_schedule.h"

#include <QTimer>

namespace app {

TimerWakeUp::TimerWakeUp(QObject *parent)
    : SyncWakeUp(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SyncWakeUp::fired);
}

void TimerWakeUp::start(std::chrono::milliseconds wait)
{
    m_wait = wait;
    m_timer->start(wait);
}

void TimerWakeUp::stop()
{
    m_timer->stop();
}

bool TimerWakeUp::isActive() const
{
    return m_timer->isActive();
}

std::chrono::milliseconds SyncSchedule::afterRun(bool succeeded)
{
    if (succeeded) {
        m_failedRuns = 0;
        return m_waits.period;
    }
    ++m_failedRuns;
    // With the default waits, failures one to three give 5, 15 and 60 seconds; the fourth falls
    // through to 300.
    if (m_failedRuns <= m_waits.retries.size())
        return m_waits.retries.at(m_failedRuns - 1);
    return m_waits.period;
}

std::chrono::milliseconds SyncSchedule::nextProbe()
{
    if (m_waits.probes.isEmpty())
        return m_waits.period;
    // Stays on the last wait once the list is used up: 15, 30, 60, 60.
    const int at = qMin(m_probes, int(m_waits.probes.size()) - 1);
    ++m_probes;
    return m_waits.probes.at(at);
}

} // namespace app
