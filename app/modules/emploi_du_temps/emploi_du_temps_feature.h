#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The timetable: "/emploi-du-temps" (the timetable right, or a teacher's
// own timetable, read-only) with its menu entry, the course service's
// start-up row, the synchronisation step "syncCours", the courses table
// and its group in the pending-changes view.
FeatureModule emploiDuTempsFeature();

} // namespace app
