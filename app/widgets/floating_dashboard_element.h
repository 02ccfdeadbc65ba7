#pragma once

#include "app/widgets/animated_wrapper.h"

namespace app {

class AnimationController;

// A decoration that rises by `amplitude` and settles back, without end.
class FloatingDashboardElement : public AnimatedWrapper {
    Q_OBJECT
public:
    FloatingDashboardElement(QWidget *child, double amplitude, int durationMs = 3000, QWidget *parent = nullptr,
                             AnimationClock *clock = nullptr);

    // How far above its place the child is now.
    double lift() const { return -childOffset().y(); }
    AnimationController *controller() const { return m_controller; }

private:
    double m_amplitude;
    AnimationController *m_controller;
};

} // namespace app
