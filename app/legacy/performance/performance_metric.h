#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace app {

// One measured call.
struct PerformanceMetric {
    QString operationName;
    QDateTime timestamp;
    qint64 durationMs = 0;
    bool isSuccess = false;
    qint64 dataSize = 0;
    std::optional<QString> errorMessage;
    QJsonObject metadata;

    QJsonObject toMap() const;
    // None when "timestamp" is missing.
    static std::optional<PerformanceMetric> fromMap(const QJsonObject &map);
};

} // namespace app
