#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The academic years: "/annees" behind "modifier_ecole", the year service's
// start-up row (right after the session's), its synchronised table, its
// pending-changes group and the table the discard empties.
FeatureModule anneesFeature();

} // namespace app
