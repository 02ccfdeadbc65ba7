#pragma once

#include "app/core/navigation/router.h"

#include <vector>

namespace app {

// The route table: every screen of the application by name, with its
// binding and, for the dashboards, its role guard.
struct AppPages {
    static std::vector<RouteDefinition> routes();
};

} // namespace app
