#include "app/core/constants/config_screen_metrics.h"

#include <cmath>

namespace app {

ConfigScreenMetrics::WidthClass ConfigScreenMetrics::classify(double width)
{
    // A width that is no number counts as wide.
    if (std::isnan(width) || width >= kWideMinWidth)
        return WidthClass::Wide;
    return width >= kMediumMinWidth ? WidthClass::Medium : WidthClass::Narrow;
}

int ConfigScreenMetrics::outerPadding(WidthClass widthClass)
{
    switch (widthClass) {
    case WidthClass::Narrow:
        return 12;
    case WidthClass::Medium:
        return 20;
    case WidthClass::Wide:
        return 28;
    }
    return 20;
}

int ConfigScreenMetrics::spacing(WidthClass widthClass)
{
    switch (widthClass) {
    case WidthClass::Narrow:
        return 12;
    case WidthClass::Medium:
        return 16;
    case WidthClass::Wide:
        return 20;
    }
    return 16;
}

int ConfigScreenMetrics::cardPadding(WidthClass widthClass)
{
    switch (widthClass) {
    case WidthClass::Narrow:
        return 14;
    case WidthClass::Medium:
        return 18;
    case WidthClass::Wide:
        return 22;
    }
    return 18;
}

} // namespace app
