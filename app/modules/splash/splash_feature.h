#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The splash and welcome screen.
FeatureModule splashFeature();

} // namespace app
