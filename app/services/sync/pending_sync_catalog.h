#pragma once

#include "app/services/sync/pending_group_decl.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace app {

// What the pending-changes view shows and what its discard empties, filled
// from the features' declarations and installed by start-up.
struct PendingSyncCatalog {
    QList<PendingGroupDecl> groups;
    // The tables whose waiting rows the discard deletes, in this order.
    QStringList discardTables;

    // The groups by place; equal places keep their declared order.
    QList<PendingGroupDecl> orderedGroups() const;

    static void install(PendingSyncCatalog catalog);
    // Empty until start-up installs the declared one.
    static const PendingSyncCatalog &installed();
};

} // namespace app
