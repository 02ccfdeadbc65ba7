#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The synchronised tables, pending-changes groups and discard tables of the
// engine's families whose screens are not built yet. Each moves to its
// feature's declaration when that feature is built.
FeatureModule syncEngineFeature();

} // namespace app
