#pragma once

#include "app/core/navigation/router.h"
#include "app/shell/feature_module.h"

#include <vector>

namespace app {

// What the application is made of, gathered from the features'
// declarations: the route table (every screen by name, each route behind its
// access rule), the menu, the start-up rows, the pending-changes view and
// the discard of unsent work.
struct AppPages {
    // The core declaration first, then the features, then the sync engine's.
    static const std::vector<FeatureModule> &features();
    static std::vector<RouteDefinition> routes();
    static QList<MenuEntryDecl> menuEntries();
    static std::vector<ServiceRow> startupRows();
    static PendingSyncCatalog pendingSyncCatalog();

    // Hands the menu and the pending-changes catalogue to the layers below,
    // which read no declaration themselves.
    static void installDeclarations();
};

} // namespace app
