#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The settings screen and its offline-data view.
FeatureModule settingsFeature();

} // namespace app
