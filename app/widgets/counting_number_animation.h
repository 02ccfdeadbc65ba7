#pragma once

#include <QLabel>

namespace app {

class AnimationClock;
class AnimationController;

// A whole number that counts from 0 up (or down) to its value, with
// ease-out-cubic, after a delay; a new value counts on from the number on
// screen.
class CountingNumberAnimation : public QLabel {
    Q_OBJECT
public:
    CountingNumberAnimation(qint64 value, int durationMs = 1100, int delayMs = 0, QWidget *parent = nullptr,
                            AnimationClock *clock = nullptr);

    qint64 value() const { return m_target; }
    qint64 shown() const { return m_shown; }
    AnimationController *controller() const { return m_controller; }
    // The caller's rebuild with another target.
    void setValue(qint64 value);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void apply(double t);

    qint64 m_from = 0;
    qint64 m_target;
    qint64 m_shown = 0;
    int m_duration;
    int m_delay;
    bool m_started = false;
    AnimationController *m_controller;
};

} // namespace app
