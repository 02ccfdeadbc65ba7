/*
 * Holds the running figures behind toMap(), which derives the success rate and average data size
 * from the totals instead of storing them.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace app {

// Figures of one operation name.
struct OperationStats {
    QString operationName;
    qint64 totalCalls = 0;
    qint64 successfulCalls = 0;
    qint64 failedCalls = 0;
    qint64 averageDurationMs = 0;
    qint64 minDurationMs = 0;
    qint64 maxDurationMs = 0;
    qint64 totalDataSize = 0;
    QDateTime lastUpdated;

    QVariantMap toMap() const;
};

} // namespace app
