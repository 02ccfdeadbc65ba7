/*
 * Keeps one shared snapshot of the window's size and text scale, and derives lengths and font
 * sizes from it. init fills the state and the getters only read it, so a later resize or scale
 * change shows only after another init. One block is a hundredth of the width or height, which
 * makes a length argument a percentage.
 */
#include "app/core/constants/size_config.h"

#include "app/core/constants/responsive_layout.h"

#include <QWidget>

namespace app {

namespace {

struct State {
    bool initialized = false;
    SizeConfig::Orientation orientation = SizeConfig::Orientation::Portrait;
    double textScaleFactor = 1.0;
    bool isTablet = false;
    double blockH = 0.0;
    double blockV = 0.0;
};

State &state()
{
    static State s;
    return s;
}

// Before the first init every length is eight times its argument.
constexpr double kUninitialisedFactor = 8.0;

} // namespace

void SizeConfig::init(const QSizeF &screen, double textScaleFactor)
{
    State &s = state();
    s.initialized = true;
    s.orientation = screen.width() > screen.height() ? Orientation::Landscape : Orientation::Portrait;
    // Zero or a negative scale falls back to 1, since getAdaptiveFontSize divides by it.
    s.textScaleFactor = textScaleFactor > 0.0 ? textScaleFactor : 1.0;
    s.isTablet = screen.width() > ResponsiveLayout::kTabletMinWidth;
    s.blockH = screen.width() / 100.0;
    s.blockV = screen.height() / 100.0;
}

void SizeConfig::init(const QWidget *widget)
{
    if (!widget)
        return;
    // Passes no text scale, so the default 1.0 replaces one set earlier.
    init(QSizeF(widget->window()->size()));
}

void SizeConfig::reset()
{
    state() = State{};
}

bool SizeConfig::isInitialized() { return state().initialized; }
SizeConfig::Orientation SizeConfig::orientation() { return state().orientation; }
double SizeConfig::textScaleFactor() { return state().textScaleFactor; }
bool SizeConfig::isTablet() { return state().isTablet; }
double SizeConfig::blockSizeHorizontal() { return state().blockH; }
double SizeConfig::blockSizeVertical() { return state().blockV; }

double SizeConfig::getProportionateScreenWidth(double x)
{
    return state().initialized ? state().blockH * x : kUninitialisedFactor * x;
}

double SizeConfig::getProportionateScreenHeight(double x)
{
    return state().initialized ? state().blockV * x : kUninitialisedFactor * x;
}

double SizeConfig::getAdaptiveWidth(double x)
{
    if (!state().initialized)
        return kUninitialisedFactor * x;
    // Landscape stretches widths by a fifth: at 800 by 600 a block is 8, so 10 gives 8 * 12 = 96
    // instead of 80.
    return state().orientation == Orientation::Landscape ? getProportionateScreenWidth(x * 1.2)
                                                          : getProportionateScreenWidth(x);
}

double SizeConfig::getAdaptiveHeight(double x)
{
    if (!state().initialized)
        return kUninitialisedFactor * x;
    // Landscape cuts heights by a fifth: at 800 by 600, 10 gives 6 * 8 = 48 instead of 60.
    return state().orientation == Orientation::Landscape ? getProportionateScreenHeight(x * 0.8)
                                                          : getProportionateScreenHeight(x);
}

double SizeConfig::getAdaptiveFontSize(double x)
{
    // Font sizes skip the factor of eight used for lengths.
    if (!state().initialized)
        return x;
    // With scale 2 on a tablet, 20 gives 10, then 12.
    const double size = x / state().textScaleFactor;
    return state().isTablet ? size * 1.2 : size;
}

} // namespace app
