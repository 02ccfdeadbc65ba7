/*
 * Maps the two cache enums to the text kept in the preferences and to the figures that drive
 * preloading and expiry. The names matter beyond this code: they serve as default cache keys, are
 * searched for inside stored keys and are written into metadata, so renaming one orphans what is
 * already stored.
 */
#include "app/legacy/cache/cache_data_type.h"

namespace app::cachetypes {

QList<CacheDataType> all()
{
    return {CacheDataType::schools, CacheDataType::users, CacheDataType::classes, CacheDataType::statistics};
}

QString name(CacheDataType type)
{
    switch (type) {
    case CacheDataType::schools: return QStringLiteral("schools");
    case CacheDataType::users: return QStringLiteral("users");
    case CacheDataType::classes: return QStringLiteral("classes");
    case CacheDataType::statistics: return QStringLiteral("statistics");
    }
    return {};
}

// A lower number is more urgent; CacheManager::preloadPriorityData takes ranks 1 and 2 only.
int priority(CacheDataType type)
{
    switch (type) {
    case CacheDataType::schools: return 1;
    case CacheDataType::users: return 2;
    case CacheDataType::classes: return 3;
    case CacheDataType::statistics: return 4;
    }
    return 4;
}

qint64 timeToLiveSeconds(CacheDataType type)
{
    switch (type) {
    case CacheDataType::schools: return 2 * 3600;
    case CacheDataType::users: return 3600;
    case CacheDataType::classes: return 6 * 3600;
    case CacheDataType::statistics: return 12 * 3600;
    }
    // With a lifetime of zero, isCacheValid rejects a list even at the instant it was written,
    // because it needs now to be strictly before the deadline.
    return 0;
}

std::optional<CacheDataType> fromKey(const QString &key)
{
    // Declared order settles keys that hold two names: "classes_users" gives users, since users is
    // tried before classes.
    for (CacheDataType type : all()) {
        if (key.contains(name(type)))
            return type;
    }
    return std::nullopt;
}

QString strategyName(PreloadStrategy strategy)
{
    switch (strategy) {
    case PreloadStrategy::immediate: return QStringLiteral("immediate");
    case PreloadStrategy::idle: return QStringLiteral("idle");
    case PreloadStrategy::predictive: return QStringLiteral("predictive");
    case PreloadStrategy::progressive: return QStringLiteral("progressive");
    }
    return QStringLiteral("idle");
}

PreloadStrategy strategyFromName(const QString &text)
{
    for (PreloadStrategy s : {PreloadStrategy::immediate, PreloadStrategy::idle, PreloadStrategy::predictive,
                              PreloadStrategy::progressive}) {
        if (strategyName(s) == text)
            return s;
    }
    return PreloadStrategy::idle;
}

} // namespace app::cachetypes
