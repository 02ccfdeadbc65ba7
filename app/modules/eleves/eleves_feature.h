#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The students: the students service's start-up row, the synchronisation
// step "syncEleves" (the reconciliation of the students cache), the
// cache's table, and the list "/eleves" with its menu entry.
FeatureModule elevesFeature();

} // namespace app
