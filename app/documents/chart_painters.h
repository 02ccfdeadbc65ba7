#pragma once

#include "app/documents/chart_data.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>

class QPainter;

namespace app {

// The charts drawn onto any QPainter: a widget, an image or a PDF page.
// The animated widgets draw their current frame through these; documents
// draw the final one.
namespace ChartPainters {

// Text and background of a chart: the painter's target decides them (the
// widget's font and window colour, a page's font and white).
struct ChartStyle {
    QFont font;
    QColor background = Qt::white;
    QColor axisText = QColor(0x75, 0x75, 0x75);
    QColor titleText = QColor(0x42, 0x42, 0x42);
};

// One column of a stacked bar chart: segments bottom to top.
struct BarStack {
    double x = 0.0;
    QList<double> values;
    QList<QColor> colors; // per segment; the last colour repeats
    double width = 16.0;
    double radius = 0.0;
};

// Grid, value axis, titles, then the groups sharing the width with their
// rods side by side; each rod from fromY to toY within [minY, maxY].
void paintBarChart(QPainter &painter, const QRectF &area, const BarChartData &data, const ChartStyle &style);

// The same axes; each stack is one column whose segments sit on top of one
// another (negative values count as 0). The groups, rods and bar spacing of
// `axes` are not used.
void paintStackedBarChart(QPainter &painter, const QRectF &area, const BarChartData &axes,
                          const QList<BarStack> &stacks, const ChartStyle &style);

// A pie (hole 0) or ring centred in `area`, sections clockwise from the top,
// separated by lines of the background colour; titles in the middle of
// their section. Nothing is drawn when the values add up to 0.
void paintPieChart(QPainter &painter, const QRectF &area, const QList<PieSection> &sections,
                   double centerSpaceRadius, const ChartStyle &style);

} // namespace ChartPainters

} // namespace app
