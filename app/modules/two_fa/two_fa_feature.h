#pragma once

#include "app/shell/feature_module.h"

namespace app {

// Two-factor verification after sign-in.
FeatureModule twoFaFeature();

} // namespace app
