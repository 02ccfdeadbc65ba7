#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace app {

// A raised alert: "low", "medium", "high" or "critical".
struct PerformanceAlert {
    QString alertType;
    QString message;
    QDateTime timestamp;
    QString severity = QStringLiteral("low");
    QJsonObject context;

    QJsonObject toMap() const;
    // None when "timestamp" is missing.
    static std::optional<PerformanceAlert> fromMap(const QJsonObject &map);
};

} // namespace app
