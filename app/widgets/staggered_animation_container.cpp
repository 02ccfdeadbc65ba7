/*
 * Drives a child's opacity, offset and scale from one controller value: firstShown waits on the
 * clock before starting the controller, whose changes go to apply, which gives the three effects
 * staggered, overlapping intervals.
 */
#include "app/widgets/staggered_animation_container.h"

#include "app/widgets/animation_clock.h"
#include "app/widgets/animation_controller.h"
#include "app/widgets/curve_interval.h"

#include <algorithm>

namespace app {

StaggeredAnimationContainer::StaggeredAnimationContainer(QWidget *child, Options options, QWidget *parent,
                                                         AnimationClock *clock)
    : AnimatedWrapper(child, parent, clock)
    , m_options(std::move(options))
    , m_controller(new AnimationController(m_options.durationMs, this, this->clock()))
{
    connect(m_controller, &AnimationController::valueChanged, this, &StaggeredAnimationContainer::apply);
    // Puts the child in its starting pose before any animation runs.
    apply(0.0);
}

void StaggeredAnimationContainer::firstShown()
{
    this->clock()->callLater(startDelayMs(), this, [this]() {
        if (isVisible())
            m_controller->forward();
    });
}

void StaggeredAnimationContainer::apply(double t)
{
    const double opacity = CurveInterval{0.0, 0.6, m_options.curve}.transform(t);
    const double slide = CurveInterval{0.2, 0.8, m_options.curve}.transform(t);
    const double grow = CurveInterval{0.4, 1.0, m_options.curve}.transform(t);
    // OutBack runs past 1, which an opacity may not. Offset and scale keep the overshoot: a curve
    // value of 1.1 lifts the child 5% of its height above its place and scales it to 1.02.
    setChildOpacity(std::clamp(opacity, 0.0, 1.0));
    const double h = child() ? child()->height() : height();
    setChildOffset(QPointF(0, (1.0 - slide) * 0.5 * h));
    setChildScale(0.8 + 0.2 * grow);
}

} // namespace app
