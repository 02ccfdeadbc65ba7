#pragma once

#include <QString>

namespace app {

// One group of the pending-changes view, as a feature declares it: the key
// of its reader and its place in the view (smaller first).
struct PendingGroupDecl {
    QString key;
    int place = 0;
};

} // namespace app
