#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The fee configuration: the start-up rows of the tuition and payment
// parameters services (the supplies service is registered on first need),
// "/frais-scolarites" (three tabs), "/parametres-paiement" and
// "/frais-inscription" (which opens the first on its registration tab),
// all behind "afficher_frais_scolarite"; the menu entry; the three tables,
// their steps, pending groups and discard.
FeatureModule fraisFeature();

} // namespace app
