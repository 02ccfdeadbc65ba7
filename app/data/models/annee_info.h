#pragma once

#include "app/data/models/id_nom_ref.h"

namespace app {

// A year reference by id and name (marks, expenses, petty cash).
using AnneeInfo = IdNomRef;

} // namespace app
