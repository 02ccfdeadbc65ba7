/*
 * Gives local-first services their common time-outs, refusal result and list query items; nothing
 * here sends a request or touches a stored row.
 */
#include "app/services/rest/local_first_writes.h"

namespace app {

RestPolicy LocalFirstWrites::policy()
{
    // Everything but the time-outs keeps RestPolicy's defaults, whose receive time-out would be 30
    // seconds.
    RestPolicy policy;
    policy.connectTimeout = std::chrono::milliseconds(10000);
    policy.receiveTimeout = std::chrono::milliseconds(10000);
    return policy;
}

WriteOutcome LocalFirstWrites::refusedHere(const QString &message)
{
    return WriteOutcome::refusedOutcome(0, message);
}

void LocalFirstWrites::addListFilters(QUrlQuery &url, const QString &sortField, bool descending, const QString &cycle,
                                      std::optional<qint64> instanceId)
{
    url.addQueryItem(QStringLiteral("sort_field"), sortField);
    url.addQueryItem(QStringLiteral("sort_direction"), descending ? QStringLiteral("desc") : QStringLiteral("asc"));
    // A blank cycle means no filter, so the item is left out rather than sent empty.
    if (!cycle.trimmed().isEmpty())
        url.addQueryItem(QStringLiteral("cycle"), cycle.trimmed());
    if (instanceId)
        url.addQueryItem(QStringLiteral("instance_id"), QString::number(*instanceId));
}

} // namespace app
