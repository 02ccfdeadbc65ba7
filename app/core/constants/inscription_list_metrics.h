#pragma once

namespace app {

// The width and height classes of the enrolment list and details page, in
// logical pixels, each comparison exactly as written (600 is not narrow).
class InscriptionListMetrics {
public:
    static bool isVeryNarrow(double windowWidth) { return windowWidth < 360; }
    // The collapsed bar always shows; the header starts hidden.
    static bool isNarrow(double windowWidth) { return windowWidth < 600; }
    static bool isShort(double windowHeight) { return windowHeight < 600; }
    // The header stays above the scrolling list.
    static bool isDesktop(double windowWidth) { return windowWidth >= 1000; }
    // The header panel by its own width.
    static bool isCompactPanel(double panelWidth) { return panelWidth < 720; }
    static bool isWidePanel(double panelWidth) { return panelWidth >= 1100; }
    // Cards whatever the view switch says.
    static bool forcesCards(double windowWidth) { return windowWidth <= 600; }
    // The table's cycle column and larger sizes.
    static bool isWideTable(double windowWidth) { return windowWidth > 1024; }
    static int cardSideInset(double windowWidth) { return windowWidth >= 600 ? 24 : 12; }
    static int cardRise(double windowWidth) { return windowWidth >= 1000 ? 50 : 24; }
    // The paging footer on one line.
    static bool footerOnOneLine(double footerWidth) { return footerWidth >= 520; }
    // The details page's two actions side by side.
    static bool actionsInOneRow(double availableWidth) { return availableWidth >= 420; }
};

} // namespace app
