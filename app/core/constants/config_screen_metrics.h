#pragma once

namespace app {

// The configuration screen's own width classes, taken from the width its
// content area offers: narrow below 600, medium to below 1024, wide from
// 1024. The split at 600 also changes texts and arrangements; the one at
// 1024 only sizes. Margins and gaps grow from narrow to wide.
class ConfigScreenMetrics {
public:
    static constexpr double kMediumMinWidth = 600.0;
    static constexpr double kWideMinWidth = 1024.0;
    // The box the screen takes when its height is unbounded.
    static constexpr int kUnboundedHeight = 1024;

    enum class WidthClass { Narrow, Medium, Wide };
    static WidthClass classify(double width);
    static bool isNarrow(double width) { return classify(width) == WidthClass::Narrow; }

    // Outer margin, gap between items and a card's inner margin.
    static int outerPadding(WidthClass widthClass);
    static int spacing(WidthClass widthClass);
    static int cardPadding(WidthClass widthClass);
};

} // namespace app
