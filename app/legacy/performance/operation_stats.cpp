/*
 * Turns the running figures of one operation into a QVariantMap, with the success rate and average
 * data size worked out at each call, so these two cannot drift from the stored totals.
 */
#include "app/legacy/performance/operation_stats.h"

namespace app {

QVariantMap OperationStats::toMap() const
{
    // With no calls both ratios are 0 instead of a division by zero; 3 successes in 4 calls give
    // 75.0.
    const double rate = totalCalls < 1 ? 0.0 : double(successfulCalls) / double(totalCalls) * 100.0;
    const double averageSize = totalCalls < 1 ? 0.0 : double(totalDataSize) / double(totalCalls);
    return QVariantMap{{QStringLiteral("operationName"), operationName},
                       {QStringLiteral("totalCalls"), totalCalls},
                       {QStringLiteral("successfulCalls"), successfulCalls},
                       {QStringLiteral("failedCalls"), failedCalls},
                       {QStringLiteral("averageDuration"), averageDurationMs},
                       {QStringLiteral("minDuration"), minDurationMs},
                       {QStringLiteral("maxDuration"), maxDurationMs},
                       {QStringLiteral("totalDataSize"), totalDataSize},
                       {QStringLiteral("lastUpdated"), lastUpdated.toMSecsSinceEpoch()},
                       {QStringLiteral("successRate"), rate},
                       {QStringLiteral("averageDataSize"), averageSize}};
}

} // namespace app
