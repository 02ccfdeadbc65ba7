#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The sections: the synchronisation step "syncSections" (which registers
// the sections service when it is missing), the table and its group in the
// pending-changes view. The sections service has no start-up row: it is
// registered on first need. The screen adds its route and menu entry here.
FeatureModule sectionsFeature();

} // namespace app
