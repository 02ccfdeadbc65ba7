#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The first-start presentation.
FeatureModule onboardingFeature();

} // namespace app
