#pragma once

#include "app/data/models/depense_utilisateur_info.h"

namespace app::petite_caise {

// The same short reference to the user, with the same keys, as in
// the expense records.
using UtilisateurInfo = depense::UtilisateurInfo;

} // namespace app::petite_caise
