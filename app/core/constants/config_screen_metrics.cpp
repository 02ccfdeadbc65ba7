/*
 * Sorts a width into one of three classes and looks up margins and gaps by class. Callers classify
 * once and pass the class on to the getters.
 */
#include "app/core/constants/config_screen_metrics.h"

#include <cmath>

namespace app {

ConfigScreenMetrics::WidthClass ConfigScreenMetrics::classify(double width)
{
    // A width that is no number counts as wide.
    if (std::isnan(width) || width >= kWideMinWidth)
        return WidthClass::Wide;
    // The lower bounds are inclusive: 600 is Medium, 599.5 is Narrow. NaN would end up Narrow
    // here, as its comparisons are false.
    return width >= kMediumMinWidth ? WidthClass::Medium : WidthClass::Narrow;
}

namespace {

// One value per width class.
int configByWidthClass(ConfigScreenMetrics::WidthClass widthClass, int narrow, int medium, int wide)
{
    switch (widthClass) {
    case ConfigScreenMetrics::WidthClass::Narrow:
        return narrow;
    case ConfigScreenMetrics::WidthClass::Wide:
        return wide;
    case ConfigScreenMetrics::WidthClass::Medium:
        // Medium leaves the switch for the final return, so there is a value on every path.
        break;
    }
    return medium;
}

} // namespace

int ConfigScreenMetrics::outerPadding(WidthClass widthClass)
{
    return configByWidthClass(widthClass, 12, 20, 28);
}

int ConfigScreenMetrics::spacing(WidthClass widthClass)
{
    return configByWidthClass(widthClass, 12, 16, 20);
}

int ConfigScreenMetrics::cardPadding(WidthClass widthClass)
{
    return configByWidthClass(widthClass, 14, 18, 22);
}

} // namespace app
