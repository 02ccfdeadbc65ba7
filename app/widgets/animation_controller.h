#pragma once

#include <QObject>
#include <QPointer>

#include "app/widgets/animation_clock.h"

namespace app {



// A value that runs between 0 and 1 over a duration, driven by an
// AnimationClock: forward, back, or repeating. Owned by the component that
// animates with it; destroyed with it, so no frame reaches a removed widget.
class AnimationController : public QObject {
    Q_OBJECT
public:
    enum class Status { Dismissed, Forward, Reverse, Completed };

    explicit AnimationController(int durationMs, QObject *parent, AnimationClock *clock = nullptr);
    ~AnimationController() override;

    AnimationClock *clock() const { return m_clock; }
    int duration() const { return m_duration; }
    void setDuration(int ms) { m_duration = ms > 0 ? ms : 1; }

    double value() const { return m_value; }
    Status status() const { return m_status; }
    bool isAnimating() const { return m_running; }

    void forward(double from = -1.0);
    void reverse();
    // Runs forward again and again; `backAndForth` alternates direction.
    void repeat(bool backAndForth);
    void stop();
    void reset();

Q_SIGNALS:
    void valueChanged(double value);
    void statusChanged(app::AnimationController::Status status);

private:
    void start(bool forward);
    void onTick(qint64 now);
    void setRunning(bool running);

    QPointer<AnimationClock> m_clock;
    int m_duration;
    double m_value = 0.0;
    double m_startValue = 0.0;
    qint64 m_startTime = 0;
    bool m_running = false;
    bool m_forward = true;
    bool m_repeat = false;
    bool m_backAndForth = false;
    Status m_status = Status::Dismissed;
};

} // namespace app
