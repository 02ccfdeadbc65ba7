#pragma once

#include "app/data/models/depense_annee_info.h"

namespace app::petite_caise {

// The same short reference to the school year, with the same keys, as in
// the expense records.
using AnneeInfo = depense::AnneeInfo;

} // namespace app::petite_caise
