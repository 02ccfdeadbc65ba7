#pragma once

#include <QString>

namespace app {

// Rounds to `decimals` places from the exact value the double holds, a tie
// going away from zero: 0.125 gives 0.13 (exactly a tie), while 2.675, stored
// just below 2.675, gives 2.67. printf-style formatting breaks ties to even.
double roundHalfUp(double value, int decimals);

// Two-decimal fixing of marks, averages and amounts: written with two
// decimals by the rule above and read back.
double fix2(double value);

// The text of `value` with exactly `decimals` places by the same rule
// ("14.00", "0.13"); a non-finite value gives its plain text.
QString formatFixedHalfUp(double value, int decimals);

} // namespace app
