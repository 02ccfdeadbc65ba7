#pragma once

#include "app/legacy/sync_optimized/sync_operation.h"

#include "app/utils/service_clock.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace app {

class CacheManager;
class PerformanceMonitor;
class PreferencesStore;

// The older priority queue of operations on named collections, kept under
// "sync_operations" and replayed on two timers. Its document store is gone:
// executors only judge an operation by its shape, with no network traffic.
class OptimizedSyncService : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::shared_ptr<PreferencesStore> preferences;
        ServiceClock clock = ServiceClock::system();
        // Unset: the service registry.
        std::function<CacheManager *()> cacheManager;
        std::function<PerformanceMonitor *()> performanceMonitor;
        std::chrono::milliseconds fastInterval{10000};
        std::chrono::milliseconds fullInterval{300000};
    };

    explicit OptimizedSyncService(QObject *parent = nullptr);
    explicit OptimizedSyncService(Options options, QObject *parent = nullptr);
    ~OptimizedSyncService() override;

    // Throws when the preferences or a needed service is missing.
    QCoro::Task<OptimizedSyncService *> init();
    void onClose();

    bool isOnline() const { return m_isOnline; }
    bool isSyncing() const { return m_isSyncing; }
    double syncProgress() const { return m_syncProgress; }
    QString currentOperation() const { return m_currentOperation; }
    int pendingOperationsCount() const { return m_pendingOperationsCount; }
    int totalOperations() const { return m_totalOperations; }
    int successfulSyncs() const { return m_successfulSyncs; }
    int failedSyncs() const { return m_failedSyncs; }
    QList<SyncOperation> queue(SyncPriority priority) const { return m_queues.value(priority); }
    bool timersActive() const;

    // Timer work, reachable for tests.
    QCoro::Task<void> processImmediatePriorityQueue();
    QCoro::Task<void> processAllQueues();

Q_SIGNALS:
    // Each value `syncProgress` takes during a run.
    void syncProgressChanged(double progress);

private:
    QCoro::Task<void> processOperations(QList<SyncOperation> operations);
    bool executeOperation(const SyncOperation &operation);
    void removeOperationFromQueue(const SyncOperation &operation);
    void loadPendingOperations();
    void savePendingOperations();
    void updatePendingOperationsCount();
    void setProgress(double progress);
    void log(const QString &line) const;

    Options m_options;
    std::shared_ptr<PreferencesStore> m_prefs;
    CacheManager *m_cache = nullptr;
    PerformanceMonitor *m_monitor = nullptr;
    bool m_isOnline = true;
    bool m_isSyncing = false;
    double m_syncProgress = 0.0;
    QString m_currentOperation;
    int m_pendingOperationsCount = 0;
    int m_totalOperations = 0;
    int m_successfulSyncs = 0;
    int m_failedSyncs = 0;
    QMap<SyncPriority, QList<SyncOperation>> m_queues;
    QTimer *m_fastTimer = nullptr;
    QTimer *m_fullTimer = nullptr;
};

} // namespace app
