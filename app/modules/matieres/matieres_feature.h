#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The subjects: the service's start-up row (right after the classes
// service), the "/matieres" screen with its menu entry, the synchronisation
// step "syncMatieres" (which registers the service when it is missing), the
// table and its group in the pending-changes view.
FeatureModule matieresFeature();

} // namespace app
