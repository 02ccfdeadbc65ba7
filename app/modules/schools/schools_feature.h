#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The establishments: the establishment service's start-up row (after the
// years service's), the schools table with the users linked to each
// establishment and their pending marks, the "syncSchools" step, its
// pending-changes group and the table the discard empties.
FeatureModule schoolsFeature();

} // namespace app
