/*
 * Two replaceable functions supply the time, and an unset one falls back to the system.
 */
#include "app/utils/service_clock.h"

#include <QElapsedTimer>

namespace app {

ServiceClock ServiceClock::system()
{
    ServiceClock clock;
    clock.now = []() { return QDateTime::currentDateTime(); };
    clock.monotonicMs = []() {
        // The static timer is shared by all system clocks and starts at the first reading, so its
        // values serve for differences.
        static QElapsedTimer timer = []() {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return timer.elapsed();
    };
    return clock;
}

QDateTime ServiceClock::currentDateTime() const
{
    return now ? now() : QDateTime::currentDateTime();
}

qint64 ServiceClock::elapsedMs() const
{
    if (monotonicMs)
        return monotonicMs();
    return system().monotonicMs();
}

} // namespace app
