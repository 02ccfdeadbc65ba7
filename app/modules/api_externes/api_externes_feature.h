#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The external API accounts: "/api-externes" behind "afficher_api_externe",
// its menu entry, the "api_externes" table, its step, pending group and
// discard.
FeatureModule apiExternesFeature();

} // namespace app
