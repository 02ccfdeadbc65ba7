/*
 * Answers colour requests from the installed theme source, or from the defaults when there is
 * none. It also computes luminance to choose readable text over a background.
 */
#include "app/core/constants/dynamic_app_colors.h"

#include <cmath>

namespace app {

namespace {

double linearChannel(double channel)
{
    // Undoes the sRGB gamma, linear near black and a power curve above: 0.5 becomes about 0.21.
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

std::optional<ThemeColors> DynamicAppColors::themeColors() const
{
    // Calling an empty std::function would throw, so it is tested first.
    if (!m_source)
        return std::nullopt;
    return m_source();
}

QColor DynamicAppColors::primary() const
{
    const auto theme = themeColors();
    return theme ? theme->navbar : defaultPrimary();
}

QColor DynamicAppColors::navbarText() const
{
    const auto theme = themeColors();
    return theme ? theme->navbarText : QColor(Qt::white);
}

QColor DynamicAppColors::sidebar() const
{
    const auto theme = themeColors();
    return theme ? theme->sidebar : QColor(Qt::white);
}

double DynamicAppColors::relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linearChannel(rgb.redF()) + 0.7152 * linearChannel(rgb.greenF())
        + 0.0722 * linearChannel(rgb.blueF());
}

QColor DynamicAppColors::getContrastColor(const QColor &background)
{
    // Pure green has luminance 0.7152 and gets black; pure red has 0.2126 and gets white.
    return relativeLuminance(background) > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

DynamicAppColors &appColors()
{
    static DynamicAppColors colors;
    return colors;
}

} // namespace app
