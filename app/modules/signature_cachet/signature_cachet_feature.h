#pragma once

#include "app/shell/feature_module.h"

namespace app {

// The establishment's signatories and document types: "/signatures-cachets"
// (online only) and "/types-document" (local-first), their menu entries,
// and the document types' table, step and pending group. Both services are
// registered on first need: no start-up row.
FeatureModule signatureCachetFeature();

} // namespace app
