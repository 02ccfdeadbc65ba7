#pragma once

namespace app {

// The width rules of the students list, on the window width in logical
// pixels unless named otherwise. The general classes (mobile below 600,
// desktop from 1000) are ResponsiveLayout's; these are the list's own.
class EleveListMetrics {
public:
    // Below this the header's gaps and the list's margins shrink.
    static constexpr double kVeryNarrowBelow = 360.0;
    // Above this the table shows its group column.
    static constexpr double kGroupColumnAbove = 768.0;
    // Cards: two per line from the tablet width, three from 768, four from 1200.
    static constexpr double kThreeCardsMin = 768.0;
    static constexpr double kFourCardsMin = 1200.0;
    // The pagination footer puts its range and controls side by side from
    // this width of its own.
    static constexpr double kFooterSideBySideMin = 520.0;
    // The header panel, on the width it is given: compact below 720, wide
    // (one line) from 1100.
    static constexpr double kPanelCompactBelow = 720.0;
    static constexpr double kPanelWideMin = 1100.0;
    // The title block's width in the wide panel, and a compact filter
    // switch's width.
    static constexpr int kPanelTitleWidth = 220;
    static constexpr int kCompactSwitchWidth = 240;
    // Cards append the next page once the scroll comes this close to the end.
    static constexpr int kAppendDistance = 200;

    enum class PanelLayout { Compact, Regular, Wide };

    static bool isVeryNarrow(double width) { return width < kVeryNarrowBelow; }
    // Wide list: above 1024 (1024 itself is not wide): the full table, five
    // page buttons and the rows-per-page label.
    static bool isWide(double width);
    static bool showsGroupColumn(double width) { return width > kGroupColumnAbove; }
    // One to four cards per line.
    static int cardsPerRow(double width);
    static bool footerSideBySide(double footerWidth) { return footerWidth >= kFooterSideBySideMin; }
    static PanelLayout panelLayout(double panelWidth);
    // The filter bar draws its switches compact above the phone width
    // (600 itself keeps the full-width tiles).
    static bool compactSwitches(double width);
    // The identity-card bar shows only up to the wide width.
    static bool cardBarAllowed(double width) { return !isWide(width); }
};

} // namespace app
