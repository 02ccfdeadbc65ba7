/*
 * Draws bar, stacked bar and pie charts straight onto a painter, keeping no state between calls.
 * Both bar charts first paint the axes, which yields the plot rectangle and a function from value
 * to vertical position; they then split the width into equal slots and place bars and labels with
 * these. The pie needs no axes and walks its sections by angle. Each chart saves and restores the
 * painter, so the caller's pen, font and brush survive.
 */
#include "app/documents/chart_painters.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace app::ChartPainters {

namespace {

// Width, in painter units, of the background-coloured line drawn along a section's edge.
constexpr double kPieSectionsSpace = 3.0;

// The area left for bars, and the mapping from a value to its y in painter coordinates.
struct ChartPlot {
    QRectF plot;
    std::function<double(double)> yAt;
};

// Grid, value-axis labels, frame and titles; the plot area where the bars go.
std::optional<ChartPlot> paintChartAxes(QPainter &p, const QRectF &area, const BarChartData &d,
                                        const ChartStyle &style)
{
    const QFontMetricsF fm(style.font, p.device());
    // The left margin holds the rotated title, if there is one, and value labels about six digits
    // wide.
    const double left = 8 + (d.leftTitle.isEmpty() ? 0 : fm.height() + 4) + fm.horizontalAdvance(QStringLiteral("000000"));
    const double bottom = fm.height() + 8 + (d.bottomTitle.isEmpty() ? 0 : fm.height() + 4);
    const QRectF plot(area.left() + left, area.top() + 8, area.width() - left - 8, area.height() - bottom - 8);
    // Margins may use up a small area; the callers then draw no bars or labels either.
    if (plot.width() <= 0 || plot.height() <= 0)
        return std::nullopt;
    const double minY = d.minY;
    const double range = d.maxY - d.minY;
    // Painter y grows downward, so larger values get smaller y. With the bottom at 200, a height
    // of 100 and an axis from 0 to 50, the value 25 lands at 150. An empty range puts every value
    // on the bottom line instead of dividing by zero.
    ChartPlot out{plot, [plot, minY, range](double v) {
                      return range == 0 ? plot.bottom() : plot.bottom() - (v - minY) / range * plot.height();
                  }};
    p.setFont(style.font);
    // At least one interval, since the loop divides by it. The count is of intervals, so 4 gives
    // five lines: on an axis from 0 to 1 they stand at 0, 0.25, 0.5, 0.75 and 1.
    const int lines = std::max(1, d.horizontalLines);
    for (int i = 0; i <= lines; ++i) {
        const double v = d.minY + range * i / lines;
        const double y = out.yAt(v);
        if (d.showGrid) {
            p.setPen(QColor(0, 0, 0, 30));
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
        p.setPen(style.axisText);
        const QString label = d.leftLabel ? d.leftLabel(v) : QString::number(v, 'g', 6);
        p.drawText(QRectF(area.left(), y - fm.height() / 2.0, left - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   label);
    }
    if (d.showBorder) {
        p.setPen(QColor(0, 0, 0, 60));
        // Without this the frame would be filled with whatever brush the caller left set.
        p.setBrush(Qt::NoBrush);
        p.drawRect(plot);
    }
    if (!d.leftTitle.isEmpty()) {
        p.save();
        p.setPen(style.titleText);
        // After the turn, text runs upward and the box is as long as the plot is high. Its
        // negative top places it in the strip along the left edge of the area. The inner save and
        // restore keep the turn away from the bottom title.
        p.translate(area.left() + fm.height(), plot.center().y());
        p.rotate(-90);
        p.drawText(QRectF(-plot.height() / 2, -fm.height(), plot.height(), fm.height()), Qt::AlignCenter, d.leftTitle);
        p.restore();
    }
    if (!d.bottomTitle.isEmpty()) {
        p.setPen(style.titleText);
        p.drawText(QRectF(plot.left(), area.bottom() - fm.height() - 2, plot.width(), fm.height()), Qt::AlignCenter,
                   d.bottomTitle);
    }
    return out;
}

void fillChartBar(QPainter &p, const QRectF &bar, double radius, const QColor &color, const QList<QColor> &gradient)
{
    if (bar.height() <= 0 || bar.width() <= 0)
        return;
    QPainterPath path;
    // The radius is held to half the shorter side: a bar 8 wide and 30 high with radius 10 gets 4.
    const double r = std::min({radius, bar.width() / 2, bar.height() / 2});
    path.addRoundedRect(bar, r, r);
    if (gradient.size() >= 2) {
        QLinearGradient grad(bar.bottomLeft(), bar.topLeft());
        // Stops are spread evenly from bottom to top; three colours sit at 0, 0.5 and 1. A single
        // colour never gets here, so the divisor is at least 1.
        for (int i = 0; i < gradient.size(); ++i)
            grad.setColorAt(double(i) / (gradient.size() - 1), gradient[i]);
        p.fillPath(path, grad);
    } else {
        p.fillPath(path, color);
    }
}

void paintGroupLabel(QPainter &p, const BarChartData &d, const ChartPlot &plot, double slot, int index, double x,
                     const ChartStyle &style)
{
    if (!d.bottomLabel)
        return;
    const QFontMetricsF fm(style.font, p.device());
    p.setPen(style.axisText);
    p.drawText(QRectF(plot.plot.left() + slot * index, plot.plot.bottom() + 4, slot, fm.height()), Qt::AlignCenter,
               d.bottomLabel(x));
}

} // namespace

void paintBarChart(QPainter &p, const QRectF &area, const BarChartData &d, const ChartStyle &style)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const std::optional<ChartPlot> plot = paintChartAxes(p, area, d, style);
    const int n = int(d.groups.size());
    if (plot && n > 0) {
        const double slot = plot->plot.width() / n;
        for (int g = 0; g < n; ++g) {
            const BarGroup &group = d.groups[g];
            double groupWidth = 0;
            for (const BarRod &rod : group.rods)
                groupWidth += rod.width;
            // Gaps lie only between rods, and the max keeps an empty group from getting a negative
            // width.
            groupWidth += group.barsSpace * std::max<qsizetype>(0, group.rods.size() - 1);
            // Centres the group in its slot: two rods of 8 with a space of 2 take 18, so in a slot
            // of 100 the first starts 41 in.
            double x = plot->plot.left() + slot * g + (slot - groupWidth) / 2;
            for (const BarRod &rod : group.rods) {
                // Taking max and min lets a rod be given in either direction; the higher value is
                // the upper edge.
                const double y1 = plot->yAt(std::max(rod.fromY, rod.toY));
                const double y2 = plot->yAt(std::min(rod.fromY, rod.toY));
                fillChartBar(p, QRectF(x, y1, rod.width, std::max(0.0, y2 - y1)), rod.radius, rod.color, rod.gradient);
                x += rod.width + group.barsSpace;
            }
            paintGroupLabel(p, d, *plot, slot, g, group.x, style);
        }
    }
    p.restore();
}

void paintStackedBarChart(QPainter &p, const QRectF &area, const BarChartData &axes, const QList<BarStack> &stacks,
                          const ChartStyle &style)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const std::optional<ChartPlot> plot = paintChartAxes(p, area, axes, style);
    const int n = int(stacks.size());
    if (plot && n > 0) {
        const double slot = plot->plot.width() / n;
        for (int g = 0; g < n; ++g) {
            const BarStack &stack = stacks[g];
            const double x = plot->plot.left() + slot * g + (slot - stack.width) / 2;
            // Running top of the stack, in values rather than pixels. For 3, -2 and 5 the segments
            // cover 0 to 3, nothing, and 3 to 8.
            double base = 0;
            for (int i = 0; i < stack.values.size(); ++i) {
                const double value = std::max(0.0, stack.values[i]);
                const double y1 = plot->yAt(base + value);
                const double y2 = plot->yAt(base);
                const QColor color = stack.colors.isEmpty() ? QColor(0x1A, 0x52, 0x76)
                                                            : stack.colors.at(std::min<qsizetype>(i, stack.colors.size() - 1));
                // Only the top segment has rounded corners.
                const double radius = i + 1 == stack.values.size() ? stack.radius : 0.0;
                fillChartBar(p, QRectF(x, y1, stack.width, std::max(0.0, y2 - y1)), radius, color, {});
                base += value;
            }
            paintGroupLabel(p, axes, *plot, slot, g, stack.x, style);
        }
    }
    p.restore();
}

void paintPieChart(QPainter &p, const QRectF &area, const QList<PieSection> &sections, double hole,
                   const ChartStyle &style)
{
    double total = 0;
    for (const PieSection &s : sections)
        total += std::max(0.0, s.value);
    // Returns before the painter is saved, and guards the division by total below.
    if (total <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = area.center();
    // Qt measures angles counter-clockwise from three o'clock, hence 90 for the top and negative
    // sweeps for clockwise.
    double angle = 90.0; // from the top, clockwise
    for (const PieSection &s : sections) {
        // A section's share of the circle: values 1 and 3 sweep 90 and 270 degrees.
        const double sweep = 360.0 * std::max(0.0, s.value) / total;
        const double outer = hole + s.radius;
        QPainterPath path;
        const QRectF outerBox(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer);
        const QRectF innerBox(c.x() - hole, c.y() - hole, 2 * hole, 2 * hole);
        // The outline follows the outer arc clockwise, then the inner arc back the other way, or
        // goes to the centre when there is no hole. Closing the path adds the remaining straight
        // edge.
        path.arcMoveTo(outerBox, angle);
        path.arcTo(outerBox, angle, -sweep);
        if (hole > 0)
            path.arcTo(innerBox, angle - sweep, sweep);
        else
            path.lineTo(c);
        path.closeSubpath();
        p.fillPath(path, s.color);
        // The gap between sections.
        p.setPen(QPen(style.background, kPieSectionsSpace));
        // Drawn along the section's starting edge, after its fill so that it stays visible; the
        // sine is subtracted because y grows downward.
        p.drawLine(c, QPointF(c.x() + outer * std::cos(qDegreesToRadians(angle)),
                              c.y() - outer * std::sin(qDegreesToRadians(angle))));
        if (!s.title.isEmpty()) {
            // The title sits at half the sweep and half the section's thickness: with a hole of 40
            // and a radius of 50, it is 65 from the centre.
            const double mid = qDegreesToRadians(angle - sweep / 2);
            const double r = hole + s.radius / 2;
            p.setPen(s.titleColor);
            p.setFont(s.titleFont);
            const QPointF at(c.x() + r * std::cos(mid), c.y() - r * std::sin(mid));
            p.drawText(QRectF(at.x() - 40, at.y() - 10, 80, 20), Qt::AlignCenter, s.title);
        }
        angle -= sweep;
    }
    p.restore();
}

} // namespace app::ChartPainters
