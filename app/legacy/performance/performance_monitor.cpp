/*
 * Feeds recorded metrics into a bounded recent list, per-operation figures and, for slow or failed
 * calls, alerts. init() restores stored metrics and alerts, starts three timers and collects once;
 * from then on the timers refresh the figures, compare them with limits and drop entries older
 * than a day. The score and the limit checks read the same member figures, which
 * collectSystemMetrics() takes from the cache manager, the sync service and recent metrics.
 * Recording logs a std::exception instead of passing it on, so monitoring trouble does not spoil
 * the measured call.
 */
#include "app/legacy/performance/performance_monitor.h"

#include "app/core/service_registry.h"
#include "app/legacy/cache/cache_manager.h"
#include "app/legacy/cache/preferences_store.h"
#include "app/legacy/sync_optimized/optimized_sync_service.h"

#include <QDebug>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

const QString kMetricsKey = QStringLiteral("performance_metrics");
const QString kAlertsKey = QStringLiteral("performance_alerts");

// Limits for checkAlertConditions(): percent, milliseconds and, as the alert text shows it, MB.
constexpr double kMinCacheHitRate = 70.0;
constexpr double kMaxAverageLoadTime = 2000;
constexpr double kMaxMemoryUsage = 100;

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

PerformanceMonitor::PerformanceMonitor(QObject *parent)
    : PerformanceMonitor(Options{}, parent)
{
}

PerformanceMonitor::PerformanceMonitor(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

PerformanceMonitor::~PerformanceMonitor() = default;

void PerformanceMonitor::log(const QString &line) const
{
    qDebug().noquote() << "[PerformanceMonitor]" << line;
}

// Needs a pointer that holds an exception. Rethrowing is the way to read its type: what() for a
// std::exception, a generic text for anything else thrown.
QString PerformanceMonitor::describe(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Erreur inconnue");
}

// The lookup runs at each call, so a manager registered after init() can still be found. Callers
// treat the result as possibly null.
CacheManager *PerformanceMonitor::cacheManager() const
{
    return ServiceRegistry::seamOrRegistered<CacheManager>(m_options.cacheManager);
}

OptimizedSyncService *PerformanceMonitor::syncService() const
{
    return ServiceRegistry::seamOrRegistered<OptimizedSyncService>(m_options.syncService);
}

// Preferences come first because loadStoredMetrics() reads them without a null check. A
// std::exception on the way is logged and the task still yields this service; on a first run
// isMonitoring() stays false if loading or timer set-up was what failed.
QCoro::Task<PerformanceMonitor *> PerformanceMonitor::init()
{
    try {
        m_prefs = m_options.preferences ? m_options.preferences : PreferencesStore::shared();
        // The sync and preload services start after this one: they are
        // looked up when their figures are read, not here.
        loadStoredMetrics();
        setupTimers();
        m_isMonitoring = true;
        co_await collectSystemMetrics();
        calculatePerformanceScore();
    } catch (const std::exception &e) {
        log(QStringLiteral("Erreur lors de l'initialisation du PerformanceMonitor: ") + QString::fromUtf8(e.what()));
    }
    co_return this;
}

void PerformanceMonitor::onClose()
{
    for (QTimer *t : {m_collectTimer, m_alertTimer, m_cleanupTimer}) {
        if (t)
            t->stop();
    }
}

// The three timers are created together, so testing the first pointer covers the others.
bool PerformanceMonitor::timersActive() const
{
    return m_collectTimer && m_collectTimer->isActive() && m_alertTimer->isActive() && m_cleanupTimer->isActive();
}

// Timers are created and connected on the first call only; a later call restarts them with the
// configured intervals instead of adding a second set. As children of this object they are deleted
// with it.
void PerformanceMonitor::setupTimers()
{
    if (!m_collectTimer) {
        m_collectTimer = new QTimer(this);
        connect(m_collectTimer, &QTimer::timeout, this, [this]() { collectSystemMetrics(); });
        m_alertTimer = new QTimer(this);
        connect(m_alertTimer, &QTimer::timeout, this, [this]() { checkAlertConditions(); });
        m_cleanupTimer = new QTimer(this);
        connect(m_cleanupTimer, &QTimer::timeout, this, [this]() { cleanupOldMetrics(); });
    }
    m_collectTimer->start(m_options.collectInterval);
    m_alertTimer->start(m_options.alertInterval);
    m_cleanupTimer->start(m_options.cleanupInterval);
}

// The list is trimmed before saving: the 501st metric pushes out the first. The figures in m_stats
// keep counting the dropped ones, so totalCalls may exceed what the list holds. A std::exception
// is logged here, which keeps measureOperation() from losing its result to a bookkeeping error.
QCoro::Task<void> PerformanceMonitor::recordMetric(PerformanceMetric metric)
{
    try {
        m_metrics.append(metric);
        while (m_metrics.size() > kMaxMetrics)
            m_metrics.removeFirst();
        updateOperationStats(metric);
        saveMetricsToStorage();
        checkMetricAlerts(metric);
    } catch (const std::exception &e) {
        log(QStringLiteral("Erreur d'enregistrement: ") + QString::fromUtf8(e.what()));
    }
    co_return;
}

void PerformanceMonitor::updateOperationStats(const PerformanceMetric &metric)
{
    auto it = m_stats.find(metric.operationName);
    if (it == m_stats.end()) {
        OperationStats s;
        s.operationName = metric.operationName;
        s.totalCalls = 1;
        s.successfulCalls = metric.isSuccess ? 1 : 0;
        s.failedCalls = metric.isSuccess ? 0 : 1;
        // The first call sets minimum and maximum too; a minimum starting from 0 would never rise
        // to a real duration.
        s.averageDurationMs = s.minDurationMs = s.maxDurationMs = metric.durationMs;
        s.totalDataSize = metric.dataSize;
        s.lastUpdated = metric.timestamp;
        m_stats.insert(metric.operationName, s);
        return;
    }
    OperationStats s = *it;
    const qint64 total = s.totalCalls + 1;
    // Running average weighted by the calls before this one, so totalCalls must still be the old
    // count. Two calls averaging 100 ms plus one of 131 ms give (200 + 131) / 3 = 110, the
    // remainder dropped.
    s.averageDurationMs = (s.totalCalls * s.averageDurationMs + metric.durationMs) / total;
    s.totalCalls = total;
    if (metric.isSuccess)
        ++s.successfulCalls;
    else
        ++s.failedCalls;
    s.minDurationMs = std::min(s.minDurationMs, metric.durationMs);
    s.maxDurationMs = std::max(s.maxDurationMs, metric.durationMs);
    s.totalDataSize += metric.dataSize;
    s.lastUpdated = metric.timestamp;
    *it = s;
}

void PerformanceMonitor::saveMetricsToStorage()
{
    // Before init() there is no store, so metrics are kept in memory only.
    if (!m_prefs)
        return;
    QStringList texts;
    for (int i = 0; i < m_metrics.size() && i < kStoredMetrics; ++i)
        texts << compact(m_metrics.at(i).toMap());
    if (!m_prefs->setStringList(kMetricsKey, texts))
        log(QStringLiteral("Erreur de sauvegarde des métriques"));
}

void PerformanceMonitor::saveAlertsToStorage()
{
    if (!m_prefs)
        return;
    QStringList texts;
    for (const PerformanceAlert &a : m_alerts)
        texts << compact(a.toMap());
    if (!m_prefs->setStringList(kAlertsKey, texts))
        log(QStringLiteral("Erreur de sauvegarde des alertes"));
}

// The two checks are independent: a failed call of 3500 ms raises both alerts. 3000 ms exactly is
// not slow, 3001 ms is.
void PerformanceMonitor::checkMetricAlerts(const PerformanceMetric &metric)
{
    if (metric.durationMs > 3000) {
        createAlert(QStringLiteral("slow_operation"),
                    QJsonObject{{QStringLiteral("operation"), metric.operationName},
                                {QStringLiteral("duration"), metric.durationMs}},
                    QStringLiteral("Opération lente détectée: %1 (%2ms)").arg(metric.operationName).arg(metric.durationMs),
                    QStringLiteral("high"));
    }
    if (!metric.isSuccess) {
        createAlert(QStringLiteral("operation_failure"),
                    QJsonObject{{QStringLiteral("operation"), metric.operationName},
                                {QStringLiteral("error"), metric.errorMessage.value_or(QStringLiteral("Erreur inconnue"))}},
                    QStringLiteral("Échec de l'opération: ") + metric.operationName, QStringLiteral("medium"));
    }
}

// Alerts are not merged: a condition that persists adds a new one at each check, and the oldest go
// once there are more than 50. The list is stored at once; high and critical alerts are logged as
// well.
void PerformanceMonitor::createAlert(const QString &type, const QJsonObject &context, const QString &message,
                                     const QString &severity)
{
    PerformanceAlert alert;
    alert.alertType = type;
    alert.message = message;
    alert.timestamp = m_options.clock.currentDateTime();
    alert.severity = severity;
    alert.context = context;
    m_alerts.append(alert);
    while (m_alerts.size() > kMaxAlerts)
        m_alerts.removeFirst();
    saveAlertsToStorage();
    // The two-argument arg() fills both places in one pass, so a percent sequence inside the
    // message is left alone.
    if (severity == QLatin1String("critical") || severity == QLatin1String("high"))
        log(QStringLiteral("Alerte %1: %2").arg(severity, message));
}

// Appends to the lists, so it counts on their being empty. Metrics go through
// updateOperationStats() to rebuild the figures, but not through recordMetric(), which would save
// again and raise their alerts a second time.
void PerformanceMonitor::loadStoredMetrics()
{
    auto decode = [](const QString &text) -> std::optional<QJsonObject> {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return std::nullopt;
        return doc.object();
    };
    for (const QString &text : m_prefs->getStringList(kMetricsKey).value_or(QStringList())) {
        const auto object = decode(text);
        const auto metric = object ? PerformanceMetric::fromMap(*object) : std::nullopt;
        // One unreadable entry is skipped and the rest still load.
        if (!metric) {
            log(QStringLiteral("Métrique illisible ignorée"));
            continue;
        }
        m_metrics.append(*metric);
        updateOperationStats(*metric);
    }
    for (const QString &text : m_prefs->getStringList(kAlertsKey).value_or(QStringList())) {
        const auto object = decode(text);
        const auto alert = object ? PerformanceAlert::fromMap(*object) : std::nullopt;
        if (!alert) {
            log(QStringLiteral("Alerte illisible ignorée"));
            continue;
        }
        m_alerts.append(*alert);
    }
}

QCoro::Task<void> PerformanceMonitor::collectSystemMetrics()
{
    try {
        CacheManager *cache = cacheManager();
        const QVariantMap info = cache ? cache->getCacheInfo() : QVariantMap();
        m_cacheEfficiency = info.value(QStringLiteral("efficiency"), 0.0).toDouble();
        m_syncSuccessRate = getSyncStats().value(QStringLiteral("successRate"), 0.0).toDouble();
        const QDateTime now = m_options.clock.currentDateTime();
        qint64 sum = 0;
        int count = 0;
        for (const PerformanceMetric &m : m_metrics) {
            // The division drops the seconds: 599 s counts as 9 minutes and is included, 600 s is
            // 10 and is not.
            if (m.timestamp.secsTo(now) / 60 < 10) {
                sum += m.durationMs;
                ++count;
            }
        }
        // Without recent metrics the previous average stays, which also avoids dividing by zero.
        if (count > 0)
            m_averageResponseTime = double(sum) / count;
        m_memoryUsage = estimateMemoryUsage();
        calculatePerformanceScore();
    } catch (const std::exception &e) {
        log(QStringLiteral("Erreur de collecte: ") + QString::fromUtf8(e.what()));
    }
    co_return;
}

QVariantMap PerformanceMonitor::getSyncStats() const
{
    // Used when no sync service is found: the rate of 100 leaves the score's sync part at its full
    // 25 points.
    const QVariantMap fallback{{QStringLiteral("isOnline"), true},         {QStringLiteral("isSyncing"), false},
                               {QStringLiteral("pendingOperations"), 0},   {QStringLiteral("totalOperations"), 0},
                               {QStringLiteral("successfulSyncs"), 0},     {QStringLiteral("failedSyncs"), 0},
                               {QStringLiteral("successRate"), 100.0}};
    OptimizedSyncService *sync = syncService();
    if (!sync)
        return fallback;
    const int total = sync->totalOperations();
    const double rate = total >= 1 ? double(sync->successfulSyncs()) / total * 100.0 : 0.0;
    return QVariantMap{{QStringLiteral("isOnline"), sync->isOnline()},
                       {QStringLiteral("isSyncing"), sync->isSyncing()},
                       {QStringLiteral("pendingOperations"), sync->pendingOperationsCount()},
                       {QStringLiteral("totalOperations"), total},
                       {QStringLiteral("successfulSyncs"), sync->successfulSyncs()},
                       {QStringLiteral("failedSyncs"), sync->failedSyncs()},
                       {QStringLiteral("successRate"), rate}};
}

// An estimate from counts, not a measurement: 500 metrics and 100 cache entries give (250 + 200) /
// 1024, about 0.44.
double PerformanceMonitor::estimateMemoryUsage() const
{
    CacheManager *cache = cacheManager();
    const int entries = cache ? cache->getCacheInfo().value(QStringLiteral("entriesCount")).toInt() : 0;
    return (m_metrics.size() * 0.5 + entries * 2.0) / 1024.0;
}

// Leaves the score as it was until calculatePerformanceScore() runs; a later collection may
// overwrite the values.
void PerformanceMonitor::setFigures(double cacheEfficiency, double averageResponseTime, double syncSuccessRate,
                                    double memoryUsage)
{
    m_cacheEfficiency = cacheEfficiency;
    m_averageResponseTime = averageResponseTime;
    m_syncSuccessRate = syncSuccessRate;
    m_memoryUsage = memoryUsage;
}

// The parts weigh 30, 25, 25 and 20, 100 in total. Efficiency 80, 1500 ms, sync rate 90 and memory
// 60 give 24 + 20 + 22.5 + 19 = 85.5. The response part reaches 0 at 3500 ms and the memory part
// at 250; max() stops them from going negative.
void PerformanceMonitor::calculatePerformanceScore()
{
    const double cachePart = m_cacheEfficiency / 100.0 * 30.0;
    const double responsePart =
        m_averageResponseTime <= 1000 ? 25.0 : std::max(0.0, 25.0 - (m_averageResponseTime - 1000) / 100.0);
    const double syncPart = m_syncSuccessRate / 100.0 * 25.0;
    const double memoryPart = m_memoryUsage <= 50 ? 20.0 : std::max(0.0, 20.0 - (m_memoryUsage - 50) / 10.0);
    m_performanceScore = std::clamp(cachePart + responsePart + syncPart + memoryPart, 0.0, 100.0);
}

// Reads the figures of the last collection and gathers nothing itself. The limits are strict, so
// 70, 2000 and 100 exactly raise no alert.
void PerformanceMonitor::checkAlertConditions()
{
    try {
        if (m_cacheEfficiency < kMinCacheHitRate) {
            createAlert(QStringLiteral("low_cache_efficiency"),
                        QJsonObject{{QStringLiteral("current_rate"), m_cacheEfficiency},
                                    {QStringLiteral("threshold"), kMinCacheHitRate}},
                        QStringLiteral("Efficacité du cache faible: %1%").arg(m_cacheEfficiency, 0, 'f', 1),
                        QStringLiteral("medium"));
        }
        if (m_averageResponseTime > kMaxAverageLoadTime) {
            createAlert(QStringLiteral("slow_response_time"),
                        QJsonObject{{QStringLiteral("current_time"), m_averageResponseTime},
                                    {QStringLiteral("threshold"), kMaxAverageLoadTime}},
                        QStringLiteral("Temps de réponse élevé: %1ms").arg(m_averageResponseTime, 0, 'f', 0),
                        QStringLiteral("high"));
        }
        if (m_memoryUsage > kMaxMemoryUsage) {
            createAlert(QStringLiteral("high_memory_usage"),
                        QJsonObject{{QStringLiteral("current_usage"), m_memoryUsage},
                                    {QStringLiteral("threshold"), kMaxMemoryUsage}},
                        QStringLiteral("Usage mémoire élevé: %1MB").arg(m_memoryUsage, 0, 'f', 1),
                        QStringLiteral("critical"));
        }
    } catch (const std::exception &e) {
        log(QStringLiteral("Erreur de vérification des alertes: ") + QString::fromUtf8(e.what()));
    }
}

// Entries stamped exactly 24 hours ago stay. Both lists are saved after trimming, while m_stats is
// left alone, so its figures still include removed metrics.
void PerformanceMonitor::cleanupOldMetrics()
{
    const QDateTime limit = m_options.clock.currentDateTime().addSecs(-24 * 3600);
    m_metrics.removeIf([&](const PerformanceMetric &m) { return m.timestamp < limit; });
    m_alerts.removeIf([&](const PerformanceAlert &a) { return a.timestamp < limit; });
    saveMetricsToStorage();
    saveAlertsToStorage();
    log(QStringLiteral("Nettoyage des métriques terminé"));
}

} // namespace app
