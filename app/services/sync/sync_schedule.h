#pragma once

#include <QList>
#include <QObject>

#include <chrono>

class QTimer;

namespace app {

// A one-shot wake-up the automatic runs are armed on. Tests give their own,
// fired by hand, so that no test waits for real time.
class SyncWakeUp : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SyncWakeUp() override = default;

    // Arms (or re-arms) the wake-up `wait` from now.
    virtual void start(std::chrono::milliseconds wait) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // The wait of the last start.
    virtual std::chrono::milliseconds wait() const = 0;

Q_SIGNALS:
    void fired();
};

// The wake-up on a single-shot QTimer.
class TimerWakeUp : public SyncWakeUp {
    Q_OBJECT
public:
    explicit TimerWakeUp(QObject *parent = nullptr);

    void start(std::chrono::milliseconds wait) override;
    void stop() override;
    bool isActive() const override;
    std::chrono::milliseconds wait() const override { return m_wait; }

private:
    QTimer *m_timer;
    std::chrono::milliseconds m_wait{0};
};

// When the next automatic run and the next reachability probe come: the
// period after a run that went well; after failed runs, growing waits that
// end at the period and start again after a success; while the back end
// cannot be reached, probes at growing waits up to their last one.
class SyncSchedule {
public:
    struct Waits {
        QList<std::chrono::milliseconds> retries{std::chrono::seconds(5), std::chrono::seconds(15),
                                                 std::chrono::seconds(60)};
        std::chrono::milliseconds period{std::chrono::seconds(300)};
        QList<std::chrono::milliseconds> probes{std::chrono::seconds(15), std::chrono::seconds(30),
                                                std::chrono::seconds(60)};
    };

    SyncSchedule() = default;
    explicit SyncSchedule(Waits waits) : m_waits(std::move(waits)) {}

    const Waits &waits() const { return m_waits; }
    // The wait before the next run after one that succeeded or failed.
    std::chrono::milliseconds afterRun(bool succeeded);
    int failedRuns() const { return m_failedRuns; }
    // The wait before the next probe; each call grows it.
    std::chrono::milliseconds nextProbe();
    // The back end answered: the next offline spell starts from the first wait.
    void resetProbes() { m_probes = 0; }

private:
    Waits m_waits;
    int m_failedRuns = 0;
    int m_probes = 0;
};

} // namespace app
