/*
 * Decides whether a local row outlives a pulled server row, from the local status first and the
 * two dates after it.
 */
#include "app/utils/sync_conflict_helper.h"

#include "app/utils/json_reader.h"

namespace app {

bool SyncConflictHelper::isPendingSyncStatus(const QVariant &status)
{
    const QString text = json::textForm(status);
    return text == QLatin1String("pending") || text == QLatin1String("error") ||
           text == QLatin1String("pending_delete") || text == QLatin1String("syncing");
}

std::optional<PreciseDateTime> SyncConflictHelper::parseUpdatedAt(const QVariant &value)
{
    const auto parsed = json::date(value);
    if (!parsed || !parsed->isValid())
        return std::nullopt;
    return parsed;
}

bool SyncConflictHelper::shouldKeepLocalPending(const QVariant &localStatus, const QVariant &localUpdatedAt,
                                                const QVariant &serverUpdatedAt)
{
    if (!isPendingSyncStatus(localStatus))
        return false;
    const auto local = parseUpdatedAt(localUpdatedAt);
    const auto server = parseUpdatedAt(serverUpdatedAt);
    // Without two readable dates the order is unknown, so unconfirmed local work stays.
    if (!local || !server)
        return true;
    // Counts since the epoch let UTC and local dates compare as instants; equal ones keep the
    // local row.
    return server->toMicrosecondsSinceEpoch() <= local->toMicrosecondsSinceEpoch();
}

} // namespace app
