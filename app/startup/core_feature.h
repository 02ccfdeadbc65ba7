#pragma once

#include "app/shell/feature_module.h"

namespace app {

// What is not a feature: the infrastructure's start-up rows (legacy caches,
// connectivity, session, years, language) and the menu entries of the
// screens not built yet.
FeatureModule coreFeature();
// The infrastructure's rows that start after the per-domain services:
// synchronisation and the first-generation services.
FeatureModule coreLateFeature();

} // namespace app
