#pragma once

#include "app/data/models/id_nom_ref.h"

namespace app {

// A class reference by id and name, without cycle (registration payments and
// the enrolment summary they embed).
using ClasseShortInfo = IdNomRef;

} // namespace app
