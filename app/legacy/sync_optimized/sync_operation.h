#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace app {

enum class SyncPriority { immediate, high, normal, low, background };
enum class SyncOperationType { fetch, create, update, remove, incremental, batch, conflictResolution };
enum class ConflictResolutionStrategy { clientWins, serverWins, mostRecent, manual };

// One stored operation of the older sync queue.
struct SyncOperation {
    QString id;
    SyncOperationType type = SyncOperationType::fetch;
    SyncPriority priority = SyncPriority::normal;
    QString collection;
    std::optional<QJsonObject> data;
    QDateTime scheduledAt;
    ConflictResolutionStrategy conflictStrategy = ConflictResolutionStrategy::clientWins;
    QJsonObject metadata;
    qint64 retryCount = 0;
    std::optional<QDateTime> lastAttempt;
    std::optional<QString> error;

    static int maxRetries(SyncPriority priority);
    static QString typeName(SyncOperationType type); // bare name: "create", "delete", ...
    static QString priorityName(SyncPriority priority);
    static QString strategyName(ConflictResolutionStrategy strategy);

    // The eleven keys in their stored order.
    QByteArray toJson() const;
    // Throws std::runtime_error when a required field is missing or a name
    // matches no value.
    static SyncOperation fromMap(const QJsonObject &map);
};

} // namespace app
