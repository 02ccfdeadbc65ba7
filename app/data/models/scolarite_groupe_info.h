#pragma once

#include "app/data/models/paiement_inscription_groupe_info.h"

namespace app::scolarite {

// The same short reference to the group, with the same keys, as in
// the registration-fee payment records.
using GroupeInfo = paiement_inscription::GroupeInfo;

} // namespace app::scolarite
