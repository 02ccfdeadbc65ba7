#pragma once

#include "app/shell/feature_module.h"

namespace app {

// What is not a feature: the infrastructure's start-up rows (legacy caches,
// connectivity, session, language, synchronisation, first-generation
// services) and the menu entries of the screens not built yet.
FeatureModule coreFeature();

} // namespace app
