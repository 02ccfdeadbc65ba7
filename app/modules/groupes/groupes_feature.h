#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The groups: "/groupes" behind "afficher_groupe" and its menu entry (chosen
// while the screen shows, it reloads it), the groups service's start-up row
// (after the roles and permissions services'), the synchronisation step
// "syncGroupes", the table, its group in the pending-changes view and its
// discard.
FeatureModule groupesFeature();

} // namespace app
