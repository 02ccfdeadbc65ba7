#pragma once

namespace app {

// The registration fees tab is laid out by the height it has, not its
// width: its top part (header and search) takes at most 42 % of it, never
// limited below 120 nor allowed above 260 pixels, and the header is compact
// below 420.
struct RegistrationFeesMetrics
{
    static constexpr double kTopShare = 0.42;
    static constexpr int kTopMin = 120;
    static constexpr int kTopMax = 260;
    static constexpr int kCompactBelow = 420;

    static int topLimit(int height);
    static bool compact(int height) { return height < kCompactBelow; }
};

} // namespace app
