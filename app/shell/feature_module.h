#pragma once

#include "app/core/navigation/router.h"
#include "app/services/sync/pending_sync_catalog.h"
#include "app/shell/layouts/menu_entry_decl.h"
#include "app/shell/service_row.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace app {

// What one feature brings to the application, declared in one place. Start-up
// builds the route table, the menu, the service rows, the pending-changes
// view and the discard of unsent work from these declarations.
struct FeatureModule {
    QString name;
    // Its routes, each with its access.
    std::vector<RouteDefinition> routes;
    // Its menu entries; an entry is gated by the key its route declares.
    QList<MenuEntryDecl> menuEntries;
    // The start-up rows of the services it registers, in order; the rows of
    // the features run in feature order.
    std::vector<ServiceRow> startupRows;
    // The local tables of its synchronised rows.
    QStringList syncedTables;
    // The synchronisation steps it adds to the run (each must stand in the
    // engine's run order).
    QStringList syncSteps;
    // Its groups in the pending-changes view.
    QList<PendingGroupDecl> pendingGroups;
    // The tables whose unsent rows the discard deletes, in order.
    QStringList discardTables;
};

} // namespace app
