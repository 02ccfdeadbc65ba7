/*
 * Converts measured calls to JSON and back, with the time as milliseconds since the epoch; reading
 * demands a numeric timestamp, while the other fields fall back to empty, zero or false.
 */
#include "app/legacy/performance/performance_metric.h"

namespace app {

QJsonObject PerformanceMetric::toMap() const
{
    // An absent error is written as JSON null, which keeps it distinct from an empty message.
    return QJsonObject{{QStringLiteral("operationName"), operationName},
                       {QStringLiteral("timestamp"), timestamp.toMSecsSinceEpoch()},
                       {QStringLiteral("duration"), durationMs},
                       {QStringLiteral("isSuccess"), isSuccess},
                       {QStringLiteral("dataSize"), dataSize},
                       {QStringLiteral("errorMessage"), errorMessage ? QJsonValue(*errorMessage) : QJsonValue()},
                       {QStringLiteral("metadata"), metadata}};
}

std::optional<PerformanceMetric> PerformanceMetric::fromMap(const QJsonObject &map)
{
    const QJsonValue ts = map.value(QStringLiteral("timestamp"));
    if (!ts.isDouble())
        return std::nullopt;
    PerformanceMetric m;
    m.operationName = map.value(QStringLiteral("operationName")).toString();
    m.timestamp = QDateTime::fromMSecsSinceEpoch(qint64(ts.toDouble()));
    // The number is read as a double, exact for whole values up to 2^53, then cast back.
    m.durationMs = qint64(map.value(QStringLiteral("duration")).toDouble(0));
    m.isSuccess = map.value(QStringLiteral("isSuccess")).toBool(false);
    m.dataSize = qint64(map.value(QStringLiteral("dataSize")).toDouble(0));
    const QJsonValue error = map.value(QStringLiteral("errorMessage"));
    // Null fails isString(), so errorMessage stays unset.
    if (error.isString())
        m.errorMessage = error.toString();
    m.metadata = map.value(QStringLiteral("metadata")).toObject();
    return m;
}

} // namespace app
