#pragma once

#include "app/utils/precise_date_time.h"

#include <QVariant>

#include <optional>

namespace app {

// The conflict rule between a local row and a row pulled from the back end.
class SyncConflictHelper
{
public:
    // "pending", "error", "pending_delete" and "syncing" (a creation sent,
    // its answer not settled): local work not confirmed yet.
    static bool isPendingSyncStatus(const QVariant &status);
    // A date-time is kept; anything else is read as ISO-8601 text.
    static std::optional<PreciseDateTime> parseUpdatedAt(const QVariant &value);
    // True when the local row must stay: it is pending-like and the server's
    // date is missing, unreadable or not strictly later (to the microsecond).
    static bool shouldKeepLocalPending(const QVariant &localStatus, const QVariant &localUpdatedAt,
                                       const QVariant &serverUpdatedAt);
};

} // namespace app
