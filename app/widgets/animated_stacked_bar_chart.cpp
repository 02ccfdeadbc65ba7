/*
 * Draws a bar chart whose rods are multiplied by an eased progress. The first show event books the
 * start with the controller's clock, value changes schedule repaints, and a paint scales a copy of
 * the data, which leaves the caller's data as it was given.
 */
#include "app/widgets/animated_stacked_bar_chart.h"

#include "app/documents/chart_painters.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/animation_controller.h"

#include <QEasingCurve>
#include <QPainter>

namespace app {

AnimatedStackedBarChart::AnimatedStackedBarChart(BarChartData data, int width, int height, int delayMilliseconds,
                                                 QWidget *parent, AnimationClock *clock)
    : QWidget(parent)
    , m_data(std::move(data))
    , m_size(width, height)
    , m_delay(delayMilliseconds)
    , m_controller(new AnimationController(1200, this, clock))
{
    setMinimumSize(m_size);
    connect(m_controller, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

void AnimatedStackedBarChart::setData(BarChartData data)
{
    m_data = std::move(data);
    update();
}

double AnimatedStackedBarChart::progress() const
{
    // Fast at first, then slowing: half of the running time already gives 1 - 0.5 * 0.5 * 0.5 =
    // 0.875.
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_controller->value());
}

BarChartData AnimatedStackedBarChart::scaled(const BarChartData &data, double t)
{
    BarChartData copy = data;
    for (BarGroup &group : copy.groups) {
        // The drawn copy gets this gap whatever the caller's groups hold.
        group.barsSpace = 2.0;
        for (BarRod &rod : group.rods) {
            // Both ends shrink towards zero by the same factor: a rod from 20 to 50 is drawn from
            // 10 to 25 at t = 0.5.
            rod.fromY *= t;
            rod.toY *= t;
        }
    }
    return copy;
}

void AnimatedStackedBarChart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_controller->clock()->callLater(m_delay, this, [this]() {
        if (isVisible())
            m_controller->forward();
    });
}

void AnimatedStackedBarChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    ChartPainters::ChartStyle style;
    style.font = font();
    style.background = palette().window().color();
    ChartPainters::paintBarChart(p, rect(), scaled(m_data, progress()), style);
}

} // namespace app
