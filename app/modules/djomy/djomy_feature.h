#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The payment provider's administration screen "/djomy-integration" behind
// "afficher_api_externe" (the menu marks the settings entry while it is
// shown); its changes need "modifier_configuration". No table or step of
// its own: the accounts belong to the external accounts service.
FeatureModule djomyFeature();

} // namespace app
