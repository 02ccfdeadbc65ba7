/*
 * Turns widths into layout choices for the students list, borrowing the shared breakpoints where
 * they apply.
 */
#include "app/core/constants/eleve_list_metrics.h"

#include "app/core/constants/responsive_layout.h"

namespace app {

bool EleveListMetrics::isWide(double width)
{
    return ResponsiveLayout::isLargeForm(width);
}

int EleveListMetrics::cardsPerRow(double width)
{
    // Tested from the widest down, since 1200 also passes the 768 test.
    if (width >= kFourCardsMin)
        return 4;
    if (width >= kThreeCardsMin)
        return 3;
    return ResponsiveLayout::isMobile(width) ? 1 : 2;
}

EleveListMetrics::PanelLayout EleveListMetrics::panelLayout(double panelWidth)
{
    if (panelWidth >= kPanelWideMin)
        return PanelLayout::Wide;
    // Both bounds favour the larger layout: 720 is Regular and 1100 is Wide.
    return panelWidth < kPanelCompactBelow ? PanelLayout::Compact : PanelLayout::Regular;
}

bool EleveListMetrics::compactSwitches(double width)
{
    return ResponsiveLayout::isAbovePhone(width);
}

} // namespace app
