#pragma once

#include "app/core/navigation/router.h"
#include "app/shell/feature_module.h"

#include <vector>

namespace app {

// The route table: every screen of the application by name, gathered from
// the features' declarations, each route behind its access rule.
struct AppPages {
    static const std::vector<FeatureModule> &features();
    static std::vector<RouteDefinition> routes();
};

} // namespace app
