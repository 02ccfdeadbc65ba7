#pragma once

#include "app/legacy/cache/cache_data_type.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace app {

// When a cached list was written and read, how often, and its checksum.
struct CacheMetadata {
    QDateTime lastUpdated;
    QDateTime lastAccessed;
    qint64 accessCount = 0;
    bool isPriority = false;
    QString checksum;
    PreloadStrategy preloadStrategy = PreloadStrategy::idle;

    CacheMetadata copyWith(qint64 accessCount, const QDateTime &lastAccessed) const;
    QJsonObject toMap() const;
    // None when a required date is missing or not an integer.
    static std::optional<CacheMetadata> fromMap(const QJsonObject &map);
};

} // namespace app
