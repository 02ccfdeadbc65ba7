/*
 * Rounds a fixed share of the height, then clamps it: 500 gives 210, 200 gives 120.
 */
#include "app/core/constants/registration_fees_metrics.h"

#include <algorithm>
#include <cmath>

namespace app {

int RegistrationFeesMetrics::topLimit(int height)
{
    const int share = int(std::lround(kTopShare * height));
    return std::clamp(share, kTopMin, kTopMax);
}

} // namespace app
