#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The establishment's settings: the start-up rows of the theme mode, the
// settings service and the theme (which becomes the source of appColors()),
// the synchronisation step "syncParametreApp", the "parametre_app" table and
// its group in the pending-changes view, and the configuration screen
// "/config-app" behind "afficher_configuration" (its menu entry stands in
// the core declaration).
FeatureModule configAppFeature();

} // namespace app
