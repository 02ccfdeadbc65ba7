#pragma once

#include "app/data/models/id_nom_ref.h"

namespace app {

// A group reference of the grade and registration-payment records.
using GroupeInfo = IdNomRef;

} // namespace app
