#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <functional>

namespace app {

// One bar of a bar chart, from `fromY` to `toY`; a gradient (two or more
// colours, bottom to top) replaces the colour when given.
struct BarRod {
    double fromY = 0.0;
    double toY = 0.0;
    double width = 8.0;
    QColor color = QColor(0x1A, 0x52, 0x76);
    QList<QColor> gradient;
    double radius = 0.0;
};

struct BarGroup {
    double x = 0.0;
    QList<BarRod> rods;
    double barsSpace = 2.0;
};

// What the caller wants plotted: groups, axis range and decorations.
struct BarChartData {
    QList<BarGroup> groups;
    double minY = 0.0;
    double maxY = 1.0;
    double groupsSpace = 16.0;
    bool showGrid = true;
    int horizontalLines = 4;
    bool showBorder = false;
    bool touchEnabled = true;
    QString leftTitle;
    QString bottomTitle;
    // Text under a group, by its x; empty: none.
    std::function<QString(double x)> bottomLabel;
    // Text of a value on the value axis; empty: the plain number.
    std::function<QString(double y)> leftLabel;
    int alignment = 0; // 0 space around, 1 start, 2 centre
};

struct PieSection {
    QColor color;
    double value = 0.0;
    double radius = 50.0;
    QString title;
    QColor titleColor = Qt::white;
    QFont titleFont;
};

} // namespace app
