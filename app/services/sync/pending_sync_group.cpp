/*
 * Counts a group's failed items and waiting deletions by walking its items at each call; one item
 * can count in both.
 */
#include "app/services/sync/pending_sync_group.h"

namespace app {

int PendingSyncGroup::errorCount() const
{
    int n = 0;
    for (const PendingSyncItem &item : items)
        n += item.hasError() ? 1 : 0;
    return n;
}

int PendingSyncGroup::deleteCount() const
{
    int n = 0;
    for (const PendingSyncItem &item : items)
        n += item.syncStatus == QLatin1String("pending_delete") ? 1 : 0;
    return n;
}

} // namespace app
