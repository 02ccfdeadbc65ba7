/*
 * Draws a pie chart whose slices follow an animated value. The first show event books a delayed
 * start with the controller's clock; from then on the controller's value changes schedule
 * repaints. A paint eases the value and draws a scaled copy of the sections, so the stored ones
 * keep their full size.
 */
#include "app/widgets/animated_pie_chart.h"

#include "app/documents/chart_painters.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/animation_controller.h"

#include <QEasingCurve>
#include <QPainter>

namespace app {

AnimatedPieChart::AnimatedPieChart(QList<PieSection> sections, int height, double centerSpaceRadius, QWidget *parent,
                                   AnimationClock *clock)
    : QWidget(parent)
    , m_sections(std::move(sections))
    , m_height(height)
    , m_centerSpace(centerSpaceRadius)
    , m_controller(new AnimationController(2000, this, clock))
{
    setMinimumHeight(height);
    connect(m_controller, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

void AnimatedPieChart::setSections(QList<PieSection> sections)
{
    m_sections = std::move(sections);
    update();
}

// The elastic curve overshoots, so the result passes 1 for a while before it settles there.
double AnimatedPieChart::progress() const
{
    QEasingCurve curve(QEasingCurve::OutElastic);
    curve.setAmplitude(1.0);
    curve.setPeriod(0.4);
    return m_controller->value() <= 0.0 ? 0.0 : curve.valueForProgress(m_controller->value());
}

QList<PieSection> AnimatedPieChart::scaled(const QList<PieSection> &sections, double e)
{
    QList<PieSection> out;
    out.reserve(sections.size());
    for (const PieSection &s : sections) {
        PieSection c;
        c.color = s.color;
        c.titleColor = s.titleColor;
        c.titleFont = s.titleFont;
        c.value = s.value * e;
        // The radius starts from 60 percent, the value from nothing: at e = 0.5 a radius of 50 is
        // drawn as 50 * 0.8 = 40, while a value of 10 becomes 5.
        c.radius = s.radius * (0.6 + 0.4 * e);
        c.title = e > 0.85 ? s.title : QString();
        out.append(c);
    }
    return out;
}

double AnimatedPieChart::centerSpaceRadius() const
{
    return m_centerSpace * progress();
}

void AnimatedPieChart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    // Set before the wait, so a second show within the 600 ms books no second start.
    m_started = true;
    m_controller->clock()->callLater(600, this, [this]() {
        if (isVisible())
            m_controller->forward();
    });
}

void AnimatedPieChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    ChartPainters::ChartStyle style;
    style.font = font();
    style.background = palette().window().color();
    ChartPainters::paintPieChart(p, rect(), scaled(m_sections, progress()), centerSpaceRadius(), style);
}

} // namespace app
