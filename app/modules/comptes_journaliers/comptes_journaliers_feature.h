#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The daily accounts, their types and the accounting journal: the three
// routes, their menu entries, the tables and steps of the three services
// (registered on first need: no start-up row) and their pending groups.
FeatureModule comptesJournaliersFeature();

} // namespace app
