#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The role home routes. Until the dashboards exist they open the signed-in frame over an empty content area, so that every screen stays reachable from its menu.
FeatureModule homeFeature();

} // namespace app
