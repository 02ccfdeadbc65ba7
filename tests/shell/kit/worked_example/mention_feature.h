#pragma once

#include "app/shell/feature_module.h"

namespace example {

// The example's one declaration: its route behind "afficher_mention", its
// menu entry, its table, its step and the table the discard empties.
app::FeatureModule mentionFeature();

} // namespace example
