#pragma once

#include "app/shell/feature_module.h"

namespace app {

// Sign-in with a one-time code.
FeatureModule otpFeature();

} // namespace app
