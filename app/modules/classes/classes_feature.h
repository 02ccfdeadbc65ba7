#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The classes and their subjects: the classes service's start-up row, the
// two synchronisation steps ("syncClasses", "syncMatiereClasses"), their
// tables and their groups in the pending-changes view. The screens add
// their routes and menu entry here.
FeatureModule classesFeature();

} // namespace app
