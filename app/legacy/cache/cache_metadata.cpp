/*
 * Converts the metadata record of a cached list to and from the JSON object that CacheManager
 * stores. Dates travel as milliseconds since the epoch and the strategy as its name, so fromMap
 * restores what toMap wrote to the millisecond.
 */
#include "app/legacy/cache/cache_metadata.h"

namespace app {

CacheMetadata CacheMetadata::copyWith(qint64 count, const QDateTime &accessed) const
{
    // Starting from a full copy keeps lastUpdated and the checksum, so recording an access does
    // not make a list look newly written.
    CacheMetadata copy = *this;
    copy.accessCount = count;
    copy.lastAccessed = accessed;
    return copy;
}

QJsonObject CacheMetadata::toMap() const
{
    return QJsonObject{{QStringLiteral("lastUpdated"), lastUpdated.toMSecsSinceEpoch()},
                       {QStringLiteral("lastAccessed"), lastAccessed.toMSecsSinceEpoch()},
                       {QStringLiteral("accessCount"), accessCount},
                       {QStringLiteral("isPriority"), isPriority},
                       {QStringLiteral("checksum"), checksum},
                       {QStringLiteral("preloadStrategy"), cachetypes::strategyName(preloadStrategy)}};
}

std::optional<CacheMetadata> CacheMetadata::fromMap(const QJsonObject &map)
{
    const QJsonValue updated = map.value(QStringLiteral("lastUpdated"));
    const QJsonValue accessed = map.value(QStringLiteral("lastAccessed"));
    if (!updated.isDouble() || !accessed.isDouble())
        return std::nullopt;
    CacheMetadata m;
    // JSON numbers are read as doubles, which hold present-day millisecond dates exactly, being
    // far below 2^53.
    m.lastUpdated = QDateTime::fromMSecsSinceEpoch(qint64(updated.toDouble()));
    m.lastAccessed = QDateTime::fromMSecsSinceEpoch(qint64(accessed.toDouble()));
    m.accessCount = qint64(map.value(QStringLiteral("accessCount")).toDouble(0));
    m.isPriority = map.value(QStringLiteral("isPriority")).toBool(false);
    // A missing checksum reads as empty text, which no computed checksum equals, so the next
    // updateCache rewrites the list.
    m.checksum = map.value(QStringLiteral("checksum")).toString();
    m.preloadStrategy = cachetypes::strategyFromName(map.value(QStringLiteral("preloadStrategy")).toString());
    return m;
}

} // namespace app
