/*
 * Builds a failure's one-line text; a label of spaces alone counts as absent.
 */
#include "app/services/sync/sync_log_entry.h"

namespace app {

QString SyncLogEntry::summary() const
{
    if (itemLabel && !itemLabel->trimmed().isEmpty())
        return message + QStringLiteral(" — ") + *itemLabel;
    return message;
}

} // namespace app
