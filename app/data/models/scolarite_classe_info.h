#pragma once

#include "app/data/models/paiement_inscription_classe_info.h"

namespace app::scolarite {

// The same short reference to the class, with the same keys, as in
// the registration-fee payment records.
using ClasseInfo = paiement_inscription::ClasseInfo;

} // namespace app::scolarite
