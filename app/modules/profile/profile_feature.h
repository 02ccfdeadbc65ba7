#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The signed-in user's profile.
FeatureModule profileFeature();

} // namespace app
