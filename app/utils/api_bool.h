#pragma once

#include <QVariant>

namespace app {

// A loosely typed boolean of the back end: booleans, numbers (not 0), and the
// words "1"/"true"/"yes"/"on" and "0"/"false"/"no"/"off"/"" in any case with
// blanks around; null and any other text give `fallback`.
bool parseApiBool(const QVariant &value, bool fallback = false);

} // namespace app
