/*
 * Holds the one installed catalog of pending groups and hands out its groups sorted by place.
 */
#include "app/services/sync/pending_sync_catalog.h"

#include <algorithm>

namespace app {

namespace {
PendingSyncCatalog &installedPendingSyncCatalog()
{
    static PendingSyncCatalog catalog;
    return catalog;
}
} // namespace

QList<PendingGroupDecl> PendingSyncCatalog::orderedGroups() const
{
    // Sorts a copy, so the declared order in `groups` stays as it was.
    QList<PendingGroupDecl> ordered = groups;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const PendingGroupDecl &a, const PendingGroupDecl &b) { return a.place < b.place; });
    return ordered;
}

void PendingSyncCatalog::install(PendingSyncCatalog catalog)
{
    // Replaces the whole catalog; references from installed() then show the new content.
    installedPendingSyncCatalog() = std::move(catalog);
}

const PendingSyncCatalog &PendingSyncCatalog::installed()
{
    return installedPendingSyncCatalog();
}

} // namespace app
