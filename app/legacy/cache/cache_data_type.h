#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace app {

// The cached data types, in their declared order; the name is also the
// cache key.
enum class CacheDataType { schools, users, classes, statistics };

// How a cached list was written; only the name is stored.
enum class PreloadStrategy { immediate, idle, predictive, progressive };

namespace cachetypes {

QList<CacheDataType> all();
QString name(CacheDataType type);
int priority(CacheDataType type);
// Time-to-live in seconds.
qint64 timeToLiveSeconds(CacheDataType type);
// The first type, in declared order, whose name occurs in the key.
std::optional<CacheDataType> fromKey(const QString &key);

QString strategyName(PreloadStrategy strategy);
// `idle` when no strategy has that name.
PreloadStrategy strategyFromName(const QString &name);

} // namespace cachetypes

} // namespace app
