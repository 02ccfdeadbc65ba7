/*
 * Converts alerts to JSON and back, with the time as milliseconds since the epoch; reading demands
 * a numeric timestamp and fills defaults for the rest.
 */
#include "app/legacy/performance/performance_alert.h"

namespace app {

QJsonObject PerformanceAlert::toMap() const
{
    return QJsonObject{{QStringLiteral("alertType"), alertType},
                       {QStringLiteral("message"), message},
                       {QStringLiteral("timestamp"), timestamp.toMSecsSinceEpoch()},
                       {QStringLiteral("severity"), severity},
                       {QStringLiteral("context"), context}};
}

std::optional<PerformanceAlert> PerformanceAlert::fromMap(const QJsonObject &map)
{
    const QJsonValue ts = map.value(QStringLiteral("timestamp"));
    // A quoted number such as "1000" is refused too, since isDouble() accepts JSON numbers only.
    if (!ts.isDouble())
        return std::nullopt;
    PerformanceAlert a;
    a.alertType = map.value(QStringLiteral("alertType")).toString();
    a.message = map.value(QStringLiteral("message")).toString();
    a.timestamp = QDateTime::fromMSecsSinceEpoch(qint64(ts.toDouble()));
    // A missing or non-string severity becomes "low", the struct's own default.
    a.severity = map.value(QStringLiteral("severity")).toString(QStringLiteral("low"));
    a.context = map.value(QStringLiteral("context")).toObject();
    return a;
}

} // namespace app
