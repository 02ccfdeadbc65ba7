/*
 * Blank error text does not count as an error.
 */
#include "app/services/sync/pending_sync_item.h"

namespace app {

bool PendingSyncItem::hasError() const
{
    return syncStatus == QLatin1String("error") || (error && !error->trimmed().isEmpty());
}

} // namespace app
