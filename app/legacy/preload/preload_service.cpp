/*
 * Fills the cache ahead of use. init() finds the cache manager, registers a loader callback per
 * data type, loads the immediate types and starts three timers. After that the idle, predictive
 * and progressive passes each pick types in their own way and send them through preloadDataType(),
 * which runs loaderFor() and hands the items to the cache. The timed passes stay out while
 * m_isPreloading is set. The immediate pass keeps the load metrics, and the access history decides
 * what the predictive pass loads.
 */
#include "app/legacy/preload/preload_service.h"

#include "app/core/service_registry.h"
#include "app/legacy/providers/extended_user_provider.h"
#include "app/legacy/providers/school_provider.h"
#include "app/legacy/cache/cache_manager.h"
#include "app/legacy/sync_optimized/optimized_sync_service.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace app {

QVariantMap PreloadMetrics::toMap() const
{
    return QVariantMap{{QStringLiteral("totalAttempts"), totalAttempts},
                       {QStringLiteral("successfulLoads"), successfulLoads},
                       {QStringLiteral("failedLoads"), failedLoads},
                       {QStringLiteral("averageLoadTime"), averageLoadTimeMs},
                       {QStringLiteral("lastUpdate"), lastUpdate.toMSecsSinceEpoch()},
                       {QStringLiteral("successRate"),
                        totalAttempts < 1 ? 0.0 : double(successfulLoads) / double(totalAttempts) * 100.0}};
}

PreloadService::PreloadService(QObject *parent)
    : PreloadService(Options{}, parent)
{
}

PreloadService::PreloadService(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

PreloadService::~PreloadService() = default;

void PreloadService::log(const QString &line) const
{
    qDebug().noquote() << "[PreloadService]" << line;
}

// The immediate and idle passes pick their types from this table; the progressive pass goes by
// m_queue and the predictive one by access history. The last number is the priority, lower first,
// by which the immediate pass sorts.
QList<PreloadConfig> PreloadService::configurations()
{
    return {{CacheDataType::schools, PreloadMethod::immediate, 1},
            {CacheDataType::users, PreloadMethod::progressive, 2},
            {CacheDataType::classes, PreloadMethod::idle, 3},
            {CacheDataType::statistics, PreloadMethod::predictive, 4}};
}

OptimizedSyncService *PreloadService::syncService() const
{
    return ServiceRegistry::seamOrRegistered<OptimizedSyncService>(m_options.syncService);
}

// A manager found earlier is kept. Metric entries must exist before the first pass, as
// updateMetrics() ignores a type without one. A std::exception is logged and the task still yields
// this service, with m_isInitialized left as it was.
QCoro::Task<PreloadService *> PreloadService::init()
{
    try {
        if (!m_cache)
            m_cache = m_options.cacheManager ? m_options.cacheManager() : ServiceRegistry::instance().find<CacheManager>();
        // Later passes use m_cache unchecked, so a null result ends init() before it starts any
        // timer.
        if (!m_cache)
            throw ServiceNotFound(QStringLiteral("CacheManager"));
        // The sync service starts after this one; it is looked up when the
        // idle preload needs it.
        registerPreloadCallbacks();
        initializeMetrics();
        co_await performImmediatePreload();
        setupPreloadTimers();
        m_isInitialized = true;
        log(QStringLiteral("PreloadService initialisé"));
    } catch (const std::exception &e) {
        log(QStringLiteral("Erreur lors de l'initialisation du PreloadService: ") + QString::fromUtf8(e.what()));
    }
    co_return this;
}

void PreloadService::onClose()
{
    for (QTimer *t : {m_idleTimer, m_predictiveTimer, m_progressiveTimer}) {
        if (t)
            t->stop();
    }
}

bool PreloadService::timersActive() const
{
    return m_idleTimer && m_idleTimer->isActive() && m_predictiveTimer->isActive() && m_progressiveTimer->isActive();
}

// The callbacks hold a bare `this`, so the service must outlive any use the cache makes of them.
void PreloadService::registerPreloadCallbacks()
{
    for (CacheDataType type : cachetypes::all())
        m_cache->registerPreloadCallback(type, [this, type]() { return loaderFor(type); });
}

// Replaces counters and access history for each type, so a further init() starts both afresh.
void PreloadService::initializeMetrics()
{
    const QDateTime now = m_options.clock.currentDateTime();
    for (CacheDataType type : cachetypes::all()) {
        PreloadMetrics m;
        m.lastUpdate = now;
        m_metrics.insert(type, m);
        m_accessHistory.insert(type, {});
    }
}

// Timers are created together on the first call and merely restarted later, which is why
// timersActive() can test one pointer for all three.
void PreloadService::setupPreloadTimers()
{
    if (!m_idleTimer) {
        m_idleTimer = new QTimer(this);
        connect(m_idleTimer, &QTimer::timeout, this, [this]() { performIdlePreload(); });
        m_predictiveTimer = new QTimer(this);
        connect(m_predictiveTimer, &QTimer::timeout, this, [this]() { performPredictivePreload(); });
        m_progressiveTimer = new QTimer(this);
        connect(m_progressiveTimer, &QTimer::timeout, this, [this]() { performProgressivePreload(); });
    }
    m_idleTimer->start(m_options.idleInterval);
    m_predictiveTimer->start(m_options.predictiveInterval);
    m_progressiveTimer->start(m_options.progressiveInterval);
}

// Types without a loader, such as classes and statistics, yield an empty list.
QCoro::Task<PreloadService::Items> PreloadService::loaderFor(CacheDataType type)
{
    switch (type) {
    case CacheDataType::schools: return preloadSchools();
    case CacheDataType::users: return preloadUsers();
    default: break;
    }
    // The lambda captures nothing, so its coroutine does not depend on the closure object, which
    // is gone after this statement.
    return []() -> QCoro::Task<Items> { co_return Items(); }();
}

// No provider means an empty list, and so does a std::exception, which is logged and goes no
// further; clear() drops items gathered before it.
QCoro::Task<PreloadService::Items> PreloadService::preloadSchools()
{
    Items items;
    try {
        SchoolProvider *provider = m_options.schoolProvider ? m_options.schoolProvider()
                                                            : ServiceRegistry::instance().findOrNull<SchoolProvider>();
        if (provider) {
            const QList<School> schools = co_await provider->fetchSchools();
            for (const School &s : schools)
                items.append(s.toJson());
        }
    } catch (const std::exception &e) {
        log(QStringLiteral("Préchargement des écoles: ") + QString::fromUtf8(e.what()));
        items.clear();
    }
    co_return items;
}

QCoro::Task<PreloadService::Items> PreloadService::preloadUsers()
{
    Items items;
    try {
        ExtendedUserProvider *provider = m_options.userProvider
                                             ? m_options.userProvider()
                                             : ServiceRegistry::instance().findOrNull<ExtendedUserProvider>();
        if (provider) {
            const QList<ExtendedUser> users = co_await provider->fetchUsers();
            for (const ExtendedUser &u : users)
                items.append(ExtendedUserProvider::storedJson(u));
        }
    } catch (const std::exception &e) {
        log(QStringLiteral("Préchargement des utilisateurs: ") + QString::fromUtf8(e.what()));
        items.clear();
    }
    co_return items;
}

// Catches nothing: errors from updateCache() go to the pass that called it, which logs them.
QCoro::Task<void> PreloadService::preloadDataType(CacheDataType type)
{
    Items items = co_await loaderFor(type);
    co_await m_cache->updateCache(items, cachetypes::name(type), PreloadStrategy::idle);
    log(QStringLiteral("%1: %2 éléments préchargés").arg(cachetypes::name(type)).arg(items.size()));
}

void PreloadService::updateMetrics(CacheDataType type, bool success, qint64 durationMs)
{
    auto it = m_metrics.find(type);
    if (it == m_metrics.end())
        return;
    PreloadMetrics m = *it;
    const qint64 total = m.totalAttempts + 1;
    // Weighted by the old attempt count, so it comes before totalAttempts changes: two loads
    // averaging 100 ms and one of 130 ms give (200 + 130) / 3 = 110.
    m.averageLoadTimeMs = (m.totalAttempts * m.averageLoadTimeMs + durationMs) / total;
    m.totalAttempts = total;
    if (success)
        ++m.successfulLoads;
    else
        ++m.failedLoads;
    m.lastUpdate = m_options.clock.currentDateTime();
    *it = m;
}

// m_isPreloading is set before the first co_await, so a timer pass or a second call arriving
// during a load returns at once.
QCoro::Task<void> PreloadService::performImmediatePreload()
{
    if (m_isPreloading)
        co_return;
    m_isPreloading = true;
    m_currentPreloadTask = QStringLiteral("Préchargement des données critiques...");
    m_preloadProgress = 0;
    try {
        QList<PreloadConfig> configs;
        for (const PreloadConfig &c : configurations()) {
            if (c.method == PreloadMethod::immediate)
                configs.append(c);
        }
        std::stable_sort(configs.begin(), configs.end(),
                         [](const PreloadConfig &a, const PreloadConfig &b) { return a.priority < b.priority; });
        for (int i = 0; i < configs.size(); ++i) {
            const CacheDataType type = configs.at(i).dataType;
            m_currentPreloadTask = QStringLiteral("Préchargement ") + cachetypes::name(type) + QStringLiteral("...");
            const qint64 started = m_options.clock.elapsedMs();
            bool ok = true;
            // The inner try confines a failure to its own type, and the loop goes on with the
            // next.
            try {
                co_await preloadDataType(type);
            } catch (const std::exception &e) {
                ok = false;
                log(QStringLiteral("Préchargement %1 échoué: %2").arg(cachetypes::name(type), QString::fromUtf8(e.what())));
            }
            if (ok) {
                updateMetrics(type, true, m_options.clock.elapsedMs() - started);
                m_preloadProgress = double(i + 1) / configs.size() * 100.0;
            } else {
                updateMetrics(type, false, 0);
            }
        }
        m_currentPreloadTask = QStringLiteral("Préchargement terminé");
        m_preloadProgress = 100;
    } catch (const std::exception &e) {
        log(QStringLiteral("Préchargement immédiat: ") + QString::fromUtf8(e.what()));
    }
    // Reached after success and caught errors alike; left set, the flag would block all later
    // passes.
    m_isPreloading = false;
    // With this service as context, the reset is dropped if the service is destroyed first.
    QTimer::singleShot(m_options.resetDelay, this, [this]() {
        m_currentPreloadTask.clear();
        m_preloadProgress = 0;
    });
}

// Gives way to a running sync and waits for the next tick; without a sync service it goes ahead.
// Types whose cache is still valid are not loaded again.
QCoro::Task<void> PreloadService::performIdlePreload()
{
    if (m_isPreloading)
        co_return;
    OptimizedSyncService *sync = syncService();
    if (sync && sync->isSyncing())
        co_return;
    try {
        for (const PreloadConfig &c : configurations()) {
            if (c.method != PreloadMethod::idle)
                continue;
            if (!m_cache->isCacheValid(cachetypes::name(c.dataType), c.dataType))
                co_await preloadDataType(c.dataType);
        }
    } catch (const std::exception &e) {
        log(QStringLiteral("Préchargement en attente: ") + QString::fromUtf8(e.what()));
    }
}

// Takes one type per tick, so queued loads are spread over time. The type leaves the queue before
// loading, so a failed load is not retried from here.
QCoro::Task<void> PreloadService::performProgressivePreload()
{
    if (m_isPreloading || m_queue.isEmpty())
        co_return;
    const CacheDataType type = m_queue.takeFirst();
    m_queueLength = int(m_queue.size());
    try {
        co_await preloadDataType(type);
    } catch (const std::exception &e) {
        log(QStringLiteral("Préchargement progressif: ") + QString::fromUtf8(e.what()));
    }
}

// A type is due once 80% of its average access interval has passed since the last access. Accesses
// at minutes 0, 10 and 20 average 10, so it is due from minute 28. With fewer than three accesses
// a type is passed over.
QList<CacheDataType> PreloadService::analyzePredictiveNeeds() const
{
    QList<CacheDataType> due;
    const QDateTime now = m_options.clock.currentDateTime();
    for (auto it = m_accessHistory.begin(); it != m_accessHistory.end(); ++it) {
        const QList<QDateTime> &times = it.value();
        if (times.size() < 3)
            continue;
        qint64 sum = 0;
        for (int i = 1; i < times.size(); ++i)
            sum += times.at(i - 1).msecsTo(times.at(i));
        const qint64 averageMs = sum / (times.size() - 1);
        // Microseconds keep the fraction: an average of 1001 ms gives 800.8 ms, so 800 ms is not
        // yet due and 801 ms is.
        const qint64 thresholdMicros = std::llround(0.8 * double(averageMs) * 1000.0);
        const qint64 elapsedMicros = times.last().msecsTo(now) * 1000;
        if (elapsedMicros >= thresholdMicros)
            due.append(it.key());
    }
    return due;
}

// The try surrounds the loop, so an exception ends this pass for the remaining due types as well.
QCoro::Task<void> PreloadService::performPredictivePreload()
{
    if (m_isPreloading)
        co_return;
    try {
        for (CacheDataType type : analyzePredictiveNeeds()) {
            if (!m_cache->isCacheValid(cachetypes::name(type), type))
                co_await preloadDataType(type);
        }
    } catch (const std::exception &e) {
        log(QStringLiteral("Préchargement prédictif: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace app
