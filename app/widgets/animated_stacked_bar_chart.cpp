#include "app/widgets/animated_stacked_bar_chart.h"

#include "app/widgets/animation_clock.h"
#include "app/widgets/animation_controller.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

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
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_controller->value());
}

BarChartData AnimatedStackedBarChart::scaled(const BarChartData &data, double t)
{
    BarChartData copy = data;
    for (BarGroup &group : copy.groups) {
        group.barsSpace = 2.0;
        for (BarRod &rod : group.rods) {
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
    const BarChartData d = scaled(m_data, progress());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm(font());
    const double left = 8 + (d.leftTitle.isEmpty() ? 0 : fm.height() + 4) + fm.horizontalAdvance(QStringLiteral("000000"));
    const double bottom = fm.height() + 8 + (d.bottomTitle.isEmpty() ? 0 : fm.height() + 4);
    const QRectF plot(left, 8, width() - left - 8, height() - bottom - 8);
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const double range = d.maxY - d.minY;
    const auto yAt = [&](double v) { return range == 0 ? plot.bottom() : plot.bottom() - (v - d.minY) / range * plot.height(); };

    // Grid and value-axis labels.
    p.setPen(QColor(0, 0, 0, 30));
    const int lines = std::max(1, d.horizontalLines);
    for (int i = 0; i <= lines; ++i) {
        const double v = d.minY + range * i / lines;
        const double y = yAt(v);
        if (d.showGrid)
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.save();
        p.setPen(QColor(0x75, 0x75, 0x75));
        const QString label = d.leftLabel ? d.leftLabel(v) : QString::number(v, 'g', 6);
        p.drawText(QRectF(0, y - fm.height() / 2.0, left - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter, label);
        p.restore();
    }
    if (d.showBorder) {
        p.setPen(QColor(0, 0, 0, 60));
        p.drawRect(plot);
    }
    if (!d.leftTitle.isEmpty()) {
        p.save();
        p.setPen(QColor(0x42, 0x42, 0x42));
        p.translate(fm.height(), plot.center().y());
        p.rotate(-90);
        p.drawText(QRectF(-plot.height() / 2, -fm.height(), plot.height(), fm.height()), Qt::AlignCenter, d.leftTitle);
        p.restore();
    }
    if (!d.bottomTitle.isEmpty()) {
        p.setPen(QColor(0x42, 0x42, 0x42));
        p.drawText(QRectF(plot.left(), height() - fm.height() - 2, plot.width(), fm.height()), Qt::AlignCenter,
                   d.bottomTitle);
    }

    // Groups share the width; the rods of a group stand side by side.
    const int n = int(d.groups.size());
    if (n == 0)
        return;
    const double slot = plot.width() / n;
    for (int g = 0; g < n; ++g) {
        const BarGroup &group = d.groups[g];
        double groupWidth = 0;
        for (const BarRod &rod : group.rods)
            groupWidth += rod.width;
        groupWidth += group.barsSpace * std::max<qsizetype>(0, group.rods.size() - 1);
        double x = plot.left() + slot * g + (slot - groupWidth) / 2;
        for (const BarRod &rod : group.rods) {
            const double y1 = yAt(std::max(rod.fromY, rod.toY));
            const double y2 = yAt(std::min(rod.fromY, rod.toY));
            QRectF bar(x, y1, rod.width, std::max(0.0, y2 - y1));
            if (bar.height() > 0) {
                QPainterPath path;
                const double r = std::min({rod.radius, bar.width() / 2, bar.height() / 2});
                path.addRoundedRect(bar, r, r);
                if (rod.gradient.size() >= 2) {
                    QLinearGradient grad(bar.bottomLeft(), bar.topLeft());
                    for (int i = 0; i < rod.gradient.size(); ++i)
                        grad.setColorAt(double(i) / (rod.gradient.size() - 1), rod.gradient[i]);
                    p.fillPath(path, grad);
                } else {
                    p.fillPath(path, rod.color);
                }
            }
            x += rod.width + group.barsSpace;
        }
        if (d.bottomLabel) {
            p.setPen(QColor(0x75, 0x75, 0x75));
            p.drawText(QRectF(plot.left() + slot * g, plot.bottom() + 4, slot, fm.height()), Qt::AlignCenter,
                       d.bottomLabel(group.x));
        }
    }
}

} // namespace app
