#pragma once

#include "app/shell/feature_module.h"

namespace app {

// Sign-in, registration, recovery, reset and password change.
FeatureModule authFeature();

} // namespace app
