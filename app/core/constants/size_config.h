#pragma once

#include <QSizeF>

class QWidget;

namespace app {

// Sizes proportional to the screen, for the screens that lay out by
// percentages (splash and sign-in). Process-wide state set by init.
class SizeConfig {
public:
    enum class Orientation { Portrait, Landscape };

    // Window size in logical pixels; landscape when wider than tall.
    static void init(const QSizeF &screen, double textScaleFactor = 1.0);
    // The size of the window that holds `widget`.
    static void init(const QWidget *widget);
    // Back to the state before the first init.
    static void reset();

    static bool isInitialized();
    static Orientation orientation();
    static double textScaleFactor();
    // Strictly wider than 600, unlike the layout breakpoints.
    static bool isTablet();
    static double blockSizeHorizontal();
    static double blockSizeVertical();

    static double getProportionateScreenWidth(double x);
    static double getProportionateScreenHeight(double x);
    static double getAdaptiveWidth(double x);
    static double getAdaptiveHeight(double x);
    static double getAdaptiveFontSize(double x);
};

} // namespace app
