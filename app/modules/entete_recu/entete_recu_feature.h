#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The receipt-header designer: the route "/entete-recu" behind
// "afficher_entete_recu" or "afficher_configuration", and its menu entry in
// the settings section, after the signatures'.
FeatureModule enteteRecuFeature();

} // namespace app
