#include "app/widgets/animated_pie_chart.h"

#include "app/widgets/animation_clock.h"
#include "app/widgets/animation_controller.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace app {

namespace {
constexpr double kSectionsSpace = 3.0;
}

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
    m_started = true;
    m_controller->clock()->callLater(600, this, [this]() {
        if (isVisible())
            m_controller->forward();
    });
}

void AnimatedPieChart::paintEvent(QPaintEvent *)
{
    const double e = progress();
    const QList<PieSection> sections = scaled(m_sections, e);
    double total = 0;
    for (const PieSection &s : sections)
        total += std::max(0.0, s.value);
    if (total <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = rect().center();
    const double hole = centerSpaceRadius();
    double angle = 90.0; // from the top, clockwise
    for (const PieSection &s : sections) {
        const double sweep = 360.0 * std::max(0.0, s.value) / total;
        const double outer = hole + s.radius;
        QPainterPath path;
        const QRectF outerBox(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer);
        const QRectF innerBox(c.x() - hole, c.y() - hole, 2 * hole, 2 * hole);
        path.arcMoveTo(outerBox, angle);
        path.arcTo(outerBox, angle, -sweep);
        if (hole > 0)
            path.arcTo(innerBox, angle - sweep, sweep);
        else
            path.lineTo(c);
        path.closeSubpath();
        p.fillPath(path, s.color);
        // The gap between sections.
        p.setPen(QPen(palette().window().color(), kSectionsSpace));
        p.drawLine(c, QPointF(c.x() + outer * std::cos(qDegreesToRadians(angle)),
                              c.y() - outer * std::sin(qDegreesToRadians(angle))));
        if (!s.title.isEmpty()) {
            const double mid = qDegreesToRadians(angle - sweep / 2);
            const double r = hole + s.radius / 2;
            p.setPen(s.titleColor);
            p.setFont(s.titleFont);
            const QPointF at(c.x() + r * std::cos(mid), c.y() - r * std::sin(mid));
            p.drawText(QRectF(at.x() - 40, at.y() - 10, 80, 20), Qt::AlignCenter, s.title);
        }
        angle -= sweep;
    }
}

} // namespace app
