/*
 * Derives the week grid's sizes and the page header's form from a width alone, keeping no state
 * between calls.
 */
#include "app/core/constants/timetable_metrics.h"

#include "app/core/constants/responsive_layout.h"

#include <algorithm>

namespace app {

TimetableMetrics TimetableMetrics::forWindowWidth(double width)
{
    TimetableMetrics m;
    m.compact = width < kCompactBelow;
    m.gutterWidth = width >= kWideGutterFrom ? 52 : 46;
    m.minColumnWidth = m.compact ? 96 : 120;
    m.columnWidth = m.minColumnWidth;
    if (width >= kSharedColumnsFrom) {
        // The seven days share what the gutter and 24 pixels leave: 1000 gives (1000 - 52 - 24) /
        // 7 = 132. At 720 the share is 92, so the compact minimum of 96 wins.
        const double shared = std::max(1.0, width - m.gutterWidth - 24) / kDays;
        m.columnWidth = std::max(m.minColumnWidth, shared);
    }
    m.dayHeaderHeight = m.compact ? 50 : 48;
    return m;
}

TimetableMetrics::HeaderArrangement TimetableMetrics::headerFor(double width)
{
    if (ResponsiveLayout::isDesktop(width))
        return HeaderArrangement::Wide;
    return width >= kMediumHeaderFrom ? HeaderArrangement::Medium : HeaderArrangement::Narrow;
}

bool TimetableMetrics::compactChips(double width)
{
    return !ResponsiveLayout::isDesktop(width);
}

} // namespace app
