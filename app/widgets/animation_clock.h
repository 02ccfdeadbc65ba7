#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QTimer;

namespace app {

// The time source of every animation of the shared components. The default
// clock follows real time and ticks about sixty times a second while
// something listens or waits; a manual clock moves only when told, so that
// tests can step an animation frame by frame.
class AnimationClock : public QObject {
    Q_OBJECT
public:
    enum class Mode { RealTime, Manual };

    explicit AnimationClock(Mode mode = Mode::RealTime, QObject *parent = nullptr);
    ~AnimationClock() override;

    // The clock new components use; a test installs a manual one and puts
    // back the previous one afterwards (nullptr: the real-time clock).
    static AnimationClock *current();
    static void setCurrent(AnimationClock *clock);

    Mode mode() const { return m_mode; }
    // Milliseconds since the clock was made.
    qint64 now() const;
    // Manual clock only: moves time by `ms`, in frames of at most 16 ms.
    void advance(qint64 ms);

    // Runs `callback` once, `delayMs` from now, unless `context` is gone.
    void callLater(qint64 delayMs, QObject *context, std::function<void()> callback);
    int pendingCallbacks() const { return int(m_pending.size()); }

    // Listeners keep the real-time clock ticking.
    void addListener();
    void removeListener();

Q_SIGNALS:
    void tick(qint64 now);

private:
    struct Pending {
        qint64 due;
        QPointer<QObject> context;
        std::function<void()> callback;
    };
    void frame(qint64 now);
    void updateTimer();

    Mode m_mode;
    QElapsedTimer m_elapsed;
    qint64 m_manualNow = 0;
    int m_listeners = 0;
    QTimer *m_timer = nullptr;
    std::vector<Pending> m_pending;
};

} // namespace app
