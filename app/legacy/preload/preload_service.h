/*
 * Declares a service that warms cached lists of raw JSON objects, one CacheDataType at a time. A
 * static table from configurations() pairs each listed type with a method and a priority, while
 * enqueueProgressive() and recordAccess() let other code feed the queue and the access history.
 * Options carries the clock, the lookups for collaborators and the timer intervals, so a test can
 * replace them. The timers' work is exposed as coroutines that can be awaited directly, without
 * waiting for a timer.
 */
#pragma once

#include "app/legacy/cache/cache_data_type.h"
#include "app/utils/service_clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QVariantMap>

#include <chrono>
#include <functional>

class QTimer;

namespace app {

// Forward declarations are enough here because the header holds or returns plain pointers to these
// classes; code that calls into them needs the full headers.
class CacheManager;
class ExtendedUserProvider;
class OptimizedSyncService;
class SchoolProvider;

enum class PreloadMethod { immediate, idle, predictive, progressive };

struct PreloadConfig {
    CacheDataType dataType;
    PreloadMethod method;
    int priority;
};

// Load figures of one data type (immediate preloads only).
struct PreloadMetrics {
    qint64 totalAttempts = 0;
    qint64 successfulLoads = 0;
    qint64 failedLoads = 0;
    qint64 averageLoadTimeMs = 0;
    // A default-constructed QDateTime is null, so isValid() is false until a time is assigned.
    QDateTime lastUpdate;

    QVariantMap toMap() const;
};

// Fills the cache manager's lists ahead of need: immediately at start,
// when idle, progressively from a queue, or when access times say a list
// is due.
class PreloadService : public QObject {
    Q_OBJECT
public:
    using Items = QList<QJsonObject>;

    struct Options {
        ServiceClock clock = ServiceClock::system();
        // Unset: the service registry.
        std::function<CacheManager *()> cacheManager;
        std::function<OptimizedSyncService *()> syncService;
        std::function<SchoolProvider *()> schoolProvider;
        std::function<ExtendedUserProvider *()> userProvider;
        // In milliseconds: 600000 is 10 minutes, and the next two, 1800000 and 300000, are 30 and
        // 5 minutes.
        std::chrono::milliseconds idleInterval{600000};
        std::chrono::milliseconds predictiveInterval{1800000};
        std::chrono::milliseconds progressiveInterval{300000};
        std::chrono::milliseconds resetDelay{2000};
    };

    explicit PreloadService(QObject *parent = nullptr);
    explicit PreloadService(Options options, QObject *parent = nullptr);
    ~PreloadService() override;

    QCoro::Task<PreloadService *> init();
    void onClose();

    static QList<PreloadConfig> configurations();

    bool isPreloading() const { return m_isPreloading; }
    double preloadProgress() const { return m_preloadProgress; }
    QString currentPreloadTask() const { return m_currentPreloadTask; }
    bool isInitialized() const { return m_isInitialized; }
    int queueLength() const { return m_queueLength; }
    // Returned by value, so the caller holds a snapshot that later updates do not change.
    QMap<CacheDataType, PreloadMetrics> metrics() const { return m_metrics; }
    bool timersActive() const;

    // Callers that know of accesses and queued types fill these.
    void enqueueProgressive(CacheDataType type) { m_queue.append(type); }
    // operator[] creates an empty history on the first access of a type. Times are stored as
    // given, in call order, neither sorted nor deduplicated.
    void recordAccess(CacheDataType type, const QDateTime &at) { m_accessHistory[type].append(at); }

    // Timer work and its parts, reachable for tests.
    QCoro::Task<void> performImmediatePreload();
    QCoro::Task<void> performIdlePreload();
    QCoro::Task<void> performProgressivePreload();
    QCoro::Task<void> performPredictivePreload();
    QList<CacheDataType> analyzePredictiveNeeds() const;
    void updateMetrics(CacheDataType type, bool success, qint64 durationMs);

    QCoro::Task<Items> loaderFor(CacheDataType type);

private:
    QCoro::Task<void> preloadDataType(CacheDataType type);
    QCoro::Task<Items> preloadSchools();
    QCoro::Task<Items> preloadUsers();
    void registerPreloadCallbacks();
    void initializeMetrics();
    void setupPreloadTimers();
    OptimizedSyncService *syncService() const;
    void log(const QString &line) const;

    Options m_options;
    CacheManager *m_cache = nullptr;
    bool m_isPreloading = false;
    double m_preloadProgress = 0;
    QString m_currentPreloadTask;
    bool m_isInitialized = false;
    QMap<CacheDataType, PreloadMetrics> m_metrics;
    QList<CacheDataType> m_queue;
    // Kept apart from m_queue: enqueueProgressive() appends there without touching this number,
    // and queueLength() returns the number, not m_queue.size().
    int m_queueLength = 0;
    QMap<CacheDataType, QList<QDateTime>> m_accessHistory;
    QTimer *m_idleTimer = nullptr;
    QTimer *m_predictiveTimer = nullptr;
    QTimer *m_progressiveTimer = nullptr;
};

} // namespace app
