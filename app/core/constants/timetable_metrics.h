#pragma once

namespace app {

// The timetable's sizes: the week grid's compact form, gutter, columns and
// day header from the width the grid is given (the window's when it fills
// it), and the page header's arrangement from the window's width.
struct TimetableMetrics
{
    // Below this window width the grid is compact (short day names).
    static constexpr double kCompactBelow = 780.0;
    // From this width the columns share the window's width.
    static constexpr double kSharedColumnsFrom = 720.0;
    // From this width the hour gutter is wide.
    static constexpr double kWideGutterFrom = 420.0;
    // The page header: narrow below, medium from here, wide from the desktop
    // width (ResponsiveLayout).
    static constexpr double kMediumHeaderFrom = 640.0;
    static constexpr int kRowHeight = 72;
    static constexpr int kDays = 7;
    static constexpr int kHours = 12;
    // Free space below the last row of the gutter and the body.
    static constexpr int kTrailingSpace = 80;

    enum class HeaderArrangement { Narrow, Medium, Wide };

    bool compact = false;
    int gutterWidth = 52;
    double minColumnWidth = 120;
    double columnWidth = 120;
    int dayHeaderHeight = 48;
    int rowHeight = kRowHeight;

    double bodyWidth() const { return kDays * columnWidth; }
    bool operator==(const TimetableMetrics &) const = default;

    static TimetableMetrics forWindowWidth(double width);
    static HeaderArrangement headerFor(double width);
    // The header's chips take their compact form below the desktop width.
    static bool compactChips(double width);
};

} // namespace app
