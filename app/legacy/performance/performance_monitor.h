/*
 * Declares the monitor and holds the measuring template. measureOperation() times an awaited
 * operation, builds a metric and hands it to recordMetric(), which updates the list, the figures
 * and the alerts; the operation's value or exception then goes on to the caller. init() must run
 * before metrics are stored or timers tick, though recording in memory works without it. The
 * getters read state that recordMetric() and the timer work change.
 */
#pragma once

#include "app/legacy/performance/operation_stats.h"
#include "app/legacy/performance/performance_alert.h"
#include "app/legacy/performance/performance_metric.h"

#include "app/utils/service_clock.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace app {

class CacheManager;
class OptimizedSyncService;
class PreferencesStore;

// Measures named operations, keeps recent metrics and per-operation
// figures, raises alerts and computes a score out of 100; metrics and
// alerts persist in the preferences.
class PerformanceMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxMetrics = 500;
    // At most this many come back after a restart; the list in memory may hold more.
    static constexpr int kStoredMetrics = 100;
    static constexpr int kMaxAlerts = 50;

    struct Options {
        // Unset: init() takes PreferencesStore::shared().
        std::shared_ptr<PreferencesStore> preferences;
        ServiceClock clock = ServiceClock::system();
        // Unset: the service registry, looked up at each use.
        std::function<CacheManager *()> cacheManager;
        std::function<OptimizedSyncService *()> syncService;
        std::chrono::milliseconds collectInterval{30000};
        std::chrono::milliseconds alertInterval{60000};
        std::chrono::milliseconds cleanupInterval{3600000};
    };

    explicit PerformanceMonitor(QObject *parent = nullptr);
    explicit PerformanceMonitor(Options options, QObject *parent = nullptr);
    ~PerformanceMonitor() override;

    QCoro::Task<PerformanceMonitor *> init();
    void onClose();

    // Runs the operation, records how it went and hands its result or its
    // failure on.
    template<class T>
    QCoro::Task<T> measureOperation(std::function<QCoro::Task<T>()> operation, QString name)
    {
        PerformanceMetric metric;
        metric.operationName = name;
        metric.timestamp = m_options.clock.currentDateTime();
        // The duration comes from two elapsedMs() readings around the await, so time spent
        // suspended inside the operation counts.
        const qint64 started = m_options.clock.elapsedMs();
        std::optional<T> result;
        std::exception_ptr failure;
        try {
            // The function is a by-value parameter and so lives in the coroutine frame, which
            // keeps its captures alive while the operation is suspended.
            result = co_await operation();
        } catch (...) {
            // A handler may not contain co_await, so the exception is kept and dealt with after
            // the block.
            failure = std::current_exception();
        }
        metric.durationMs = m_options.clock.elapsedMs() - started;
        if (failure) {
            metric.isSuccess = false;
            metric.errorMessage = describe(failure);
            co_await recordMetric(metric);
            // Recorded first, then thrown on: the caller sees the original exception.
            std::rethrow_exception(failure);
        }
        metric.isSuccess = true;
        // Types with size() report their count: a list of 3 items gives 3. Others leave dataSize
        // at 0.
        if constexpr (requires(const T &t) { t.size(); })
            metric.dataSize = qint64(result->size());
        co_await recordMetric(metric);
        T value = std::move(*result);
        co_return value;
    }

    QCoro::Task<void> recordMetric(PerformanceMetric metric);

    // Timer work, reachable for tests.
    QCoro::Task<void> collectSystemMetrics();
    void checkAlertConditions();
    void cleanupOldMetrics();
    void calculatePerformanceScore();
    QVariantMap getSyncStats() const;

    const QList<PerformanceMetric> &metrics() const { return m_metrics; }
    const QList<PerformanceAlert> &alerts() const { return m_alerts; }
    QHash<QString, OperationStats> operationStats() const { return m_stats; }
    // Set once init() has started the timers; timersActive() tells whether they still run.
    bool isMonitoring() const { return m_isMonitoring; }
    double performanceScore() const { return m_performanceScore; }
    double memoryUsage() const { return m_memoryUsage; }
    double averageResponseTime() const { return m_averageResponseTime; }
    double cacheEfficiency() const { return m_cacheEfficiency; }
    double syncSuccessRate() const { return m_syncSuccessRate; }
    bool timersActive() const;

    // Figures that the score reads; tests set them.
    void setFigures(double cacheEfficiency, double averageResponseTime, double syncSuccessRate, double memoryUsage);

private:
    static QString describe(const std::exception_ptr &failure);
    void updateOperationStats(const PerformanceMetric &metric);
    void saveMetricsToStorage();
    void saveAlertsToStorage();
    void checkMetricAlerts(const PerformanceMetric &metric);
    void createAlert(const QString &type, const QJsonObject &context, const QString &message,
                     const QString &severity);
    void loadStoredMetrics();
    void setupTimers();
    double estimateMemoryUsage() const;
    CacheManager *cacheManager() const;
    OptimizedSyncService *syncService() const;
    void log(const QString &line) const;

    Options m_options;
    // Null until init(); the save methods check for that.
    std::shared_ptr<PreferencesStore> m_prefs;
    QList<PerformanceMetric> m_metrics;
    // Keyed by operation name; not trimmed along with m_metrics.
    QHash<QString, OperationStats> m_stats;
    QList<PerformanceAlert> m_alerts;
    bool m_isMonitoring = false;
    // Stands at 100 until the first calculation.
    double m_performanceScore = 100;
    double m_memoryUsage = 0;
    double m_averageResponseTime = 0;
    double m_cacheEfficiency = 0;
    double m_syncSuccessRate = 0;
    // Owned through the QObject parent; null until setupTimers().
    QTimer *m_collectTimer = nullptr;
    QTimer *m_alertTimer = nullptr;
    QTimer *m_cleanupTimer = nullptr;
};

} // namespace app
