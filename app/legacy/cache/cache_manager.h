#pragma once

#include "app/legacy/cache/cache_data_type.h"
#include "app/legacy/cache/cache_metadata.h"

#include "app/utils/service_clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

class QTimer;

namespace app {

class PreferencesStore;

// Whole lists kept as JSON text in the preferences, one metadata entry per
// list (written, read, checksum), judged against the time-to-live of a data
// type; preload callbacks per data type, an hourly-at-most refresh and a
// clean-up of lists nobody has read for a week.
class CacheManager : public QObject {
    Q_OBJECT
public:
    using Items = QList<QJsonObject>;
    using Callback = std::function<QCoro::Task<Items>()>;

    struct Options {
        // None: the program's preferences.
        std::shared_ptr<PreferencesStore> preferences;
        ServiceClock clock = ServiceClock::system();
        std::chrono::milliseconds refreshInterval{300000};
        std::chrono::milliseconds cleanupInterval{1800000};
    };

    explicit CacheManager(QObject *parent = nullptr);
    explicit CacheManager(Options options, QObject *parent = nullptr);
    ~CacheManager() override;

    QCoro::Task<CacheManager *> init();
    void onClose();

    // The stored list while valid and not empty, else the fetched list
    // (stored); on any failure the stored list whatever its age.
    template<class T>
    QCoro::Task<QList<T>> getOrFetch(QString key, CacheDataType type, std::function<QCoro::Task<QList<T>>()> fetch,
                                     std::function<T(const QJsonObject &)> builder, bool forceRefresh = false)
    {
        const qint64 started = m_options.clock.elapsedMs();
        std::exception_ptr failure;
        try {
            if (!forceRefresh) {
                QList<T> cached = readItems<T>(key, builder, true, type);
                if (!cached.isEmpty()) {
                    ++m_totalHits;
                    updateAccessMetadata(key);
                    log(QStringLiteral("Cache hit %1 (%2ms)").arg(key).arg(m_options.clock.elapsedMs() - started));
                    co_return cached;
                }
            }
            log(QStringLiteral("Cache miss %1").arg(key));
            ++m_totalMisses;
            QList<T> fetched = co_await fetch();
            Items maps;
            maps.reserve(fetched.size());
            for (const T &item : fetched)
                maps.append(toObject(item));
            co_await updateCache(maps, key, PreloadStrategy::idle);
            log(QStringLiteral("Fetch %1 (%2ms)").arg(key).arg(m_options.clock.elapsedMs() - started));
            co_return fetched;
        } catch (...) {
            failure = std::current_exception();
        }
        log(QStringLiteral("getOrFetch %1 failed").arg(key));
        co_return readItems<T>(key, builder, false, type);
    }

    // The stored list whatever its age; counts an access when read.
    template<class T>
    QCoro::Task<QList<T>> getCachedOnly(QString key, std::function<T(const QJsonObject &)> builder)
    {
        QList<T> items;
        try {
            const auto raw = storedItems(key);
            if (!raw)
                co_return items;
            for (const QJsonObject &o : *raw)
                items.append(builder(o));
            updateAccessMetadata(key);
        } catch (...) {
            log(QStringLiteral("getCachedOnly %1: lecture impossible").arg(key));
            items.clear();
        }
        co_return items;
    }

    QCoro::Task<void> updateCache(Items data, QString key, PreloadStrategy strategy = PreloadStrategy::idle);
    bool isCacheValid(const QString &key, CacheDataType type) const;
    QCoro::Task<void> clearCache(CacheDataType type);
    QVariantMap getCacheInfo() const;
    // One callback per cache key; the list it returns is stored under that
    // key and judged by the data type. The one-argument form uses the data
    // type's own name as the key.
    void registerPreloadCallback(CacheDataType type, Callback callback);
    void registerPreloadCallback(CacheDataType type, const QString &key, Callback callback);
    QCoro::Task<void> preloadPriorityData();

    // Timer work, reachable for tests.
    QCoro::Task<void> performSmartPreload();
    void cleanupExpiredEntries();

    std::optional<CacheMetadata> metadata(const QString &key) const;
    bool isInitialized() const { return m_isInitialized; }
    bool isPreloading() const { return m_isPreloading; }
    int totalHits() const { return m_totalHits; }
    int totalMisses() const { return m_totalMisses; }
    bool hasCallback(CacheDataType type) const;
    bool hasCallback(const QString &key) const;
    bool timersActive() const;
    PreferencesStore *preferences() const { return m_prefs.get(); }

    // The keys that never reach the disk.
    static QJsonObject withoutSecrets(QJsonObject item);
    static QString checksumOf(const Items &data);

private:
    template<class T>
    static QJsonObject toObject(const T &item)
    {
        if constexpr (std::is_same_v<T, QJsonObject>)
            return item;
        else if constexpr (std::is_same_v<T, QVariantMap>)
            return QJsonObject::fromVariantMap(item);
        else
            return item.toJson();
    }

    template<class T>
    QList<T> readItems(const QString &key, const std::function<T(const QJsonObject &)> &builder, bool onlyValid,
                       CacheDataType type) const
    {
        QList<T> items;
        if (onlyValid && !isCacheValid(key, type))
            return items;
        try {
            const auto raw = storedItems(key);
            if (raw) {
                for (const QJsonObject &o : *raw)
                    items.append(builder(o));
            }
        } catch (...) {
            items.clear();
        }
        return items;
    }

    std::optional<Items> storedItems(const QString &key) const;
    void updateAccessMetadata(const QString &key);
    void saveMetadata(const QString &key, PreloadStrategy strategy, const QString &checksum);
    void setupAutomaticTimers();
    void log(const QString &line) const;

    Options m_options;
    std::shared_ptr<PreferencesStore> m_prefs;
    bool m_isInitialized = false;
    bool m_isPreloading = false;
    std::optional<QDateTime> m_lastSmartPreload;
    int m_totalHits = 0;
    int m_totalMisses = 0;
    struct PreloadEntry {
        CacheDataType type;
        QString key;
        Callback callback;
    };
    // The callbacks of each data type, in declared type order, then in
    // registration order within a type.
    std::vector<PreloadEntry> orderedCallbacks() const;

    std::vector<PreloadEntry> m_callbacks;
    QTimer *m_refreshTimer = nullptr;
    QTimer *m_cleanupTimer = nullptr;
};

} // namespace app
