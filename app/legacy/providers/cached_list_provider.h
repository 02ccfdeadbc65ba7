/*
 * Runs the life of a cached list as coroutines, leaving the keys, the parsing and the remote read
 * to virtual methods of the subclass. startProvider() resolves the services, shows the cached
 * list, starts the timer and then runs a first background step. Each step handles m_pending before
 * it refreshes m_items through the cache manager. Failures are mostly logged rather than passed
 * on, so a provider without some services still starts. Nothing here takes a lock, so calls and
 * timer belong on one thread.
 */
#pragma once

#include "app/core/service_registry.h"
#include "app/legacy/cache/cache_manager.h"
#include "app/legacy/cache/preferences_store.h"
#include "app/legacy/performance/performance_monitor.h"
#include "app/legacy/sync_optimized/optimized_sync_service.h"
#include "app/utils/precise_date_time.h"
#include "app/utils/service_clock.h"

#include <QCoroTask>
#include <QDebug>
#include <QJsonDocument>
#include <QList>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>

namespace app {

// What the older cached providers share: an in-memory list loaded from the
// cache manager at start, a background step every 300 s (pending operations,
// then a cache-or-remote refresh whose remote side is gone) and a pending
// store of their own in the preferences.
template<class T>
class CachedListProvider {
public:
    struct Options {
        // When unset, startProvider() takes PreferencesStore::shared().
        std::shared_ptr<PreferencesStore> preferences;
        ServiceClock clock = ServiceClock::system();
        // Unset: the service registry.
        std::function<CacheManager *()> cacheManager;
        std::function<OptimizedSyncService *()> syncService;
        std::function<PerformanceMonitor *()> performanceMonitor;
        std::chrono::milliseconds syncInterval{300000};
    };

    virtual ~CachedListProvider() = default;

    QList<T> items() const { return m_items; }
    bool isLoaded() const { return m_isLoaded; }
    bool isSyncing() const { return m_isSyncing; }
    QList<QVariantMap> pendingOperations() const { return m_pending; }
    // The timer does not exist before startProvider() has run, hence the null test here and in
    // stopTimer().
    bool timerActive() const { return m_timer && m_timer->isActive(); }
    void stopTimer()
    {
        if (m_timer)
            m_timer->stop();
    }

    // One background step: pending operations, then the refresh.
    QCoro::Task<void> triggerBackgroundSync()
    {
        // The refresh below suspends, so a timer tick or a direct call can arrive while a step is
        // still running. It returns at once instead of overlapping; its work waits for the next
        // step.
        if (m_isSyncing)
            co_return;
        m_isSyncing = true;
        try {
            processPendingOperations();
            co_await performBackgroundSync();
        } catch (const std::exception &e) {
            // performBackgroundSync() logs its own standard exceptions, so what arrives here comes
            // from the pending operations.
            log(QStringLiteral("⚠️ Erreur lors de la synchronisation en arrière-plan: ") + QString::fromUtf8(e.what()));
        }
        // Reached after a logged exception too; if the flag stayed set, later steps would all
        // return early.
        m_isSyncing = false;
    }

protected:
    explicit CachedListProvider(Options options)
        : m_options(std::move(options))
    {
    }

    virtual QString memberName() const = 0;
    virtual QString cacheKey() const = 0;
    virtual CacheDataType dataType() const = 0;
    virtual QString pendingKey() const = 0;
    virtual T read(const QJsonObject &json) const = 0;
    virtual QString identity(const T &item) const = 0;
    virtual std::optional<PreciseDateTime> updatedAt(const T &item) const = 0;
    virtual QString loadedLine(int count) const = 0;
    virtual QString syncedLine(int count) const = 0;
    virtual QCoro::Task<QList<T>> remoteRead() = 0;
    // A cached list that must not be taken (demonstration data).
    virtual QCoro::Task<bool> rejectCached(const QList<T> &) { co_return false; }
    // Handles one pending operation; throws when it cannot.
    virtual void handleOperation(const QVariantMap &) {}
    // Receiver for the timer's connection. This template is no QObject itself, so the subclass
    // hands over its own.
    virtual QObject *context() = 0;

    void log(const QString &line) const { qDebug().noquote() << line; }

    // Can be called again: services already found are kept, and the existing timer is restarted
    // rather than connected twice. The provider must outlive the returned task, since the
    // coroutine works on its members after each suspension.
    QCoro::Task<void> startProvider(const QString &startLine, const QString &doneLine)
    {
        log(startLine);
        try {
            m_prefs = m_options.preferences ? m_options.preferences : PreferencesStore::shared();
            // The inner try makes missing services non-fatal. The lookups run in order and stop at
            // the first one missing: without a sync service, for example, the monitor is not
            // looked up and m_monitor stays null, yet the cached list still loads.
            try {
                if (!m_cache)
                    m_cache = m_options.cacheManager ? m_options.cacheManager()
                                                     : ServiceRegistry::instance().find<CacheManager>();
                if (!m_cache)
                    throw ServiceNotFound(QStringLiteral("CacheManager"));
                if (!m_sync)
                    m_sync = m_options.syncService ? m_options.syncService()
                                                   : ServiceRegistry::instance().find<OptimizedSyncService>();
                if (!m_sync)
                    throw ServiceNotFound(QStringLiteral("OptimizedSyncService"));
                if (!m_monitor)
                    m_monitor = m_options.performanceMonitor ? m_options.performanceMonitor()
                                                             : ServiceRegistry::instance().find<PerformanceMonitor>();
                if (!m_monitor)
                    throw ServiceNotFound(QStringLiteral("PerformanceMonitor"));
            } catch (const std::exception &e) {
                log(QStringLiteral("⚠️ Certains services ne sont pas disponibles: ") + QString::fromUtf8(e.what()));
            }
            co_await loadCachedDataImmediately();
            if (!m_timer) {
                m_timer = std::make_unique<QTimer>();
                QObject::connect(m_timer.get(), &QTimer::timeout, context(), [this]() { triggerBackgroundSync(); });
            }
            // Started before the first step is awaited, so the interval counts from here and not
            // from the end of that step.
            m_timer->start(m_options.syncInterval);
            // Refreshes now; otherwise the first refresh would come a whole interval later.
            co_await triggerBackgroundSync();
            log(doneLine);
        } catch (const std::exception &e) {
            log(QStringLiteral("❌ Erreur lors de l'initialisation du %1: %2").arg(memberName(), QString::fromUtf8(e.what())));
        }
    }

    // The returned function captures this and calls the virtual read(), so it must not be used
    // after the provider is gone.
    std::function<T(const QJsonObject &)> reader() const
    {
        return [this](const QJsonObject &o) { return read(o); };
    }

    // Reads the cache without a fetch function. An empty or rejected list changes neither m_items
    // nor m_isLoaded, so isLoaded() stays false until a later refresh succeeds.
    QCoro::Task<void> loadCachedDataImmediately()
    {
        try {
            if (!m_cache)
                throw ServiceNotFound(QStringLiteral("CacheManager"));
            QList<T> cached = co_await m_cache->getCachedOnly<T>(cacheKey(), reader());
            if (!cached.isEmpty()) {
                const bool rejected = co_await rejectCached(cached);
                if (!rejected) {
                    m_items = cached;
                    m_isLoaded = true;
                    log(loadedLine(int(cached.size())));
                }
            }
        } catch (const std::exception &e) {
            log(QStringLiteral("⚠️ Erreur lors du chargement du cache: ") + QString::fromUtf8(e.what()));
        }
    }

    // Throws when there is no cache manager, so callers need a catch. The fetch function given to
    // the manager calls the subclass's remoteRead(); forceRefresh is passed on unchanged.
    QCoro::Task<QList<T>> cacheOrRemote(bool forceRefresh)
    {
        if (!m_cache)
            throw ServiceNotFound(QStringLiteral("CacheManager"));
        std::function<QCoro::Task<QList<T>>()> fetch = [this]() { return remoteRead(); };
        QList<T> result = co_await m_cache->getOrFetch<T>(cacheKey(), dataType(), fetch, reader(), forceRefresh);
        co_return result;
    }

    QCoro::Task<void> performBackgroundSync()
    {
        try {
            QList<T> result = co_await cacheOrRemote(false);
            // Replacing and logging happen on a difference alone, so an unchanged list causes no
            // log line every interval.
            if (!listEquals(result, m_items)) {
                m_items = result;
                log(syncedLine(int(result.size())));
            }
            // Set even when the result is empty or unchanged: loaded means that a refresh
            // finished, not that there are items.
            m_isLoaded = true;
        } catch (const std::exception &e) {
            log(QStringLiteral("⚠️ Erreur lors de la synchronisation: ") + QString::fromUtf8(e.what()));
        }
    }

    // Compares position by position, using identity and updatedAt. The same items in another order
    // count as different, while a changed field goes unnoticed unless updatedAt changes with it.
    bool listEquals(const QList<T> &a, const QList<T> &b) const
    {
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            if (identity(a.at(i)) != identity(b.at(i)) || updatedAt(a.at(i)) != updatedAt(b.at(i)))
                return false;
        }
        return true;
    }

    // Tries each operation once per step, in insertion order. It never suspends, so no other
    // coroutine on the thread can alter m_pending during the loop.
    void processPendingOperations()
    {
        if (m_pending.isEmpty())
            return;
        log(QStringLiteral("🔄 Traitement de %1 opérations en attente...").arg(m_pending.size()));
        QList<int> done;
        for (int i = 0; i < m_pending.size(); ++i) {
            // A reference, so that the raised retryCount below is stored in the list and seen by
            // the next step.
            QVariantMap &op = m_pending[i];
            const QString id = op.value(QStringLiteral("id")).toString();
            try {
                handleOperation(op);
                log(QStringLiteral("✅ Opération %1 %2 traitée").arg(op.value(QStringLiteral("type")).toString(), id));
                done.append(i);
            } catch (const std::exception &e) {
                log(QStringLiteral("❌ Erreur lors du traitement de l'opération %1: %2").arg(id, QString::fromUtf8(e.what())));
                // A count starting at 0 becomes 1, 2 and then 3 over three failing steps; at 3 the
                // operation is dropped. The new count stays in memory and is not written to the
                // preferences.
                const int retries = op.value(QStringLiteral("retryCount"), 0).toInt() + 1;
                op.insert(QStringLiteral("retryCount"), retries);
                if (retries >= 3) {
                    log(QStringLiteral("🚫 Opération %1 abandonnée après 3 tentatives").arg(id));
                    done.append(i);
                }
            }
        }
        // The indexes were collected in ascending order and are removed from the back, so that a
        // removal does not shift those still to come. With done = {0, 2}, takeAt(2) runs first and
        // index 0 still names the right entry.
        for (auto it = done.crbegin(); it != done.crend(); ++it) {
            const QVariantMap op = m_pending.takeAt(*it);
            removePendingOperationFromBox(op);
        }
        // The number includes abandoned operations as well as handled ones.
        log(QStringLiteral("✅ %1 opérations traitées").arg(done.size()));
    }

    // Rewrites the stored list without the entries that match both id and type, so a "create" and
    // an "update" of one id are removed separately.
    void removePendingOperationFromBox(const QVariantMap &op)
    {
        if (!m_prefs)
            return;
        const QStringList stored = m_prefs->getStringList(pendingKey()).value_or(QStringList());
        QStringList kept;
        for (const QString &text : stored) {
            // Text that does not parse gives an empty object, whose missing id differs from the
            // operation's, so the entry is kept.
            const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
            if (o.value(QStringLiteral("id")).toVariant() != op.value(QStringLiteral("id"))
                || o.value(QStringLiteral("type")).toVariant() != op.value(QStringLiteral("type")))
                kept << text;
        }
        if (!m_prefs->setStringList(pendingKey(), kept))
            log(QStringLiteral("⚠️ Erreur lors de la suppression de l'opération: écriture refusée"));
    }

    Options m_options;
    std::shared_ptr<PreferencesStore> m_prefs;
    // The three service pointers are borrowed: this class never deletes them, and they must
    // outlive the provider. Each may be null.
    CacheManager *m_cache = nullptr;
    OptimizedSyncService *m_sync = nullptr;
    PerformanceMonitor *m_monitor = nullptr;
    QList<T> m_items;
    bool m_isLoaded = false;
    bool m_isSyncing = false;
    QList<QVariantMap> m_pending;
    std::unique_ptr<QTimer> m_timer;
};

} // namespace app
