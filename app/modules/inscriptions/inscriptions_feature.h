#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The enrolments: the list "/inscriptions" with its menu entry and the
// details page "/inscription-detail" (the enrolment's uuid as argument),
// both behind "afficher_inscription" with the enrolment binding.
FeatureModule inscriptionsFeature();

} // namespace app
