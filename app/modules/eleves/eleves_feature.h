#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The students: the students service's start-up row, the synchronisation
// step "syncEleves" (the reconciliation of the students cache) and the
// cache's table. The student screens add their routes and menu entry here.
FeatureModule elevesFeature();

} // namespace app
