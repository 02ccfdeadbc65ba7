#pragma once

#include <QDateTime>

#include <functional>

namespace app {

// The time a service reads: the local date-time and a monotonic counter in
// milliseconds. Tests hand in a clock they can step.
class ServiceClock {
public:
    std::function<QDateTime()> now;
    std::function<qint64()> monotonicMs;

    // The system clock.
    static ServiceClock system();

    QDateTime currentDateTime() const;
    qint64 elapsedMs() const;
};

} // namespace app
