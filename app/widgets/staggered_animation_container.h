#pragma once

#include "app/widgets/animated_wrapper.h"

#include <QEasingCurve>

namespace app {

class AnimationController;

// The entrance of a list item: it fades in, rises from half its height
// below and grows from 0.8, starting index × delay after it is first shown.
// Plays once.
class StaggeredAnimationContainer : public AnimatedWrapper {
    Q_OBJECT
public:
    struct Options {
        int index = 0;
        int delayMs = 100;
        int durationMs = 600;
        QEasingCurve curve = QEasingCurve(QEasingCurve::OutBack);
    };

    StaggeredAnimationContainer(QWidget *child, Options options, QWidget *parent = nullptr,
                                AnimationClock *clock = nullptr);

    AnimationController *controller() const { return m_controller; }
    // Delay before the start, in whole milliseconds.
    int startDelayMs() const { return m_options.index * m_options.delayMs; }

protected:
    void firstShown() override;

private:
    void apply(double t);

    Options m_options;
    AnimationController *m_controller;
};

} // namespace app
