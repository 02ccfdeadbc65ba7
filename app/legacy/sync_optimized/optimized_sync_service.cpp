/*
 * Holds operations in one queue per priority and replays them on two timers, a fast one for the
 * two top priorities and a slow one for every queue. init must run first, as it sets m_prefs,
 * reloads the stored operations and starts the timers. Each run takes a snapshot of the queues,
 * lets executeOperation judge each entry, removes what succeeded or failed too often, then saves
 * the rest. m_isSyncing keeps a second run from starting inside the first, and the counters and
 * progress tell observers how far it got.
 */
#include "app/legacy/sync_optimized/optimized_sync_service.h"

#include "app/core/service_registry.h"
#include "app/legacy/cache/cache_manager.h"
#include "app/legacy/cache/preferences_store.h"
#include "app/legacy/performance/performance_monitor.h"

#include <QDebug>
#include <QJsonDocument>
#include <QTimer>

namespace app {

namespace {

const QString kOperationsKey = QStringLiteral("sync_operations");

// Sets the order of a full run and of the saved list, and tells which queues are created, saved
// and counted. A priority left out here would be skipped by all of these.
const SyncPriority kOrder[] = {SyncPriority::immediate, SyncPriority::high, SyncPriority::normal, SyncPriority::low,
                               SyncPriority::background};

} // namespace

OptimizedSyncService::OptimizedSyncService(QObject *parent)
    : OptimizedSyncService(Options{}, parent)
{
}

OptimizedSyncService::OptimizedSyncService(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    for (SyncPriority p : kOrder)
        m_queues.insert(p, {});
}

OptimizedSyncService::~OptimizedSyncService() = default;

void OptimizedSyncService::log(const QString &line) const
{
    qDebug().noquote() << line;
}

QCoro::Task<OptimizedSyncService *> OptimizedSyncService::init()
{
    log(QStringLiteral("🚀 Initialisation du service de synchronisation optimisé..."));
    try {
        m_prefs = m_options.preferences ? m_options.preferences : PreferencesStore::shared();
        // A pointer found by an earlier call is kept, so a repeated init does not look it up
        // again.
        if (!m_cache)
            m_cache = m_options.cacheManager ? m_options.cacheManager()
                                             : ServiceRegistry::instance().find<CacheManager>();
        if (!m_monitor)
            m_monitor = m_options.performanceMonitor ? m_options.performanceMonitor()
                                                     : ServiceRegistry::instance().find<PerformanceMonitor>();
        if (!m_cache || !m_monitor)
            throw std::runtime_error("service not registered");
        loadPendingOperations();
        // Both timers are created together, so this one check covers the pair and a repeated init
        // does not connect them twice. Starting them again below only restarts their intervals.
        if (!m_fastTimer) {
            m_fastTimer = new QTimer(this);
            connect(m_fastTimer, &QTimer::timeout, this, [this]() { processImmediatePriorityQueue(); });
            m_fullTimer = new QTimer(this);
            connect(m_fullTimer, &QTimer::timeout, this, [this]() { processAllQueues(); });
        }
        m_fastTimer->start(m_options.fastInterval);
        m_fullTimer->start(m_options.fullInterval);
    } catch (const std::exception &e) {
        log(QStringLiteral("❌ Erreur lors de l'initialisation: ") + QString::fromUtf8(e.what()));
        // Logged here and then passed on, so whoever awaits init learns of the failure.
        throw;
    }
    log(QStringLiteral("✅ Service de synchronisation optimisé initialisé"));
    co_return this;
}

void OptimizedSyncService::onClose()
{
    if (m_fastTimer)
        m_fastTimer->stop();
    if (m_fullTimer)
        m_fullTimer->stop();
}

// Only the fast timer needs a null check, because init creates both in one step.
bool OptimizedSyncService::timersActive() const
{
    return m_fastTimer && m_fastTimer->isActive() && m_fullTimer->isActive();
}

void OptimizedSyncService::loadPendingOperations()
{
    try {
        const QStringList stored = m_prefs->getStringList(kOperationsKey).value_or(QStringList());
        for (const QString &text : stored) {
            // Each entry has its own handler, so one unreadable text does not stop the others from
            // loading. The rejected entry enters no queue and is therefore absent from the list
            // the next save writes.
            try {
                QJsonParseError error;
                const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
                if (error.error != QJsonParseError::NoError || !doc.isObject())
                    throw std::runtime_error(error.errorString().toStdString());
                const SyncOperation op = SyncOperation::fromMap(doc.object());
                m_queues[op.priority].append(op);
            } catch (const std::exception &e) {
                log(QStringLiteral("⚠️ Erreur lors du chargement de l'opération: ") + QString::fromUtf8(e.what()));
            }
        }
        updatePendingOperationsCount();
        log(QStringLiteral("📥 %1 opérations chargées").arg(stored.size()));
    } catch (const std::exception &e) {
        log(QStringLiteral("❌ Erreur lors du chargement des opérations: ") + QString::fromUtf8(e.what()));
    }
}

// Puts immediate operations before high ones. With the default settings it runs every 10 seconds,
// against five minutes for the full pass.
QCoro::Task<void> OptimizedSyncService::processImmediatePriorityQueue()
{
    if (m_isSyncing)
        co_return;
    const QList<SyncOperation> list = m_queues.value(SyncPriority::immediate) + m_queues.value(SyncPriority::high);
    if (list.isEmpty())
        co_return;
    co_await processOperations(list);
}

QCoro::Task<void> OptimizedSyncService::processAllQueues()
{
    if (m_isSyncing)
        co_return;
    // Includes the immediate and high queues as well, so a full pass handles whatever the fast
    // timer has not yet taken.
    QList<SyncOperation> list;
    for (SyncPriority p : kOrder)
        list += m_queues.value(p);
    if (list.isEmpty())
        co_return;
    co_await processOperations(list);
}

void OptimizedSyncService::setProgress(double progress)
{
    m_syncProgress = progress;
    Q_EMIT syncProgressChanged(progress);
}

// Takes the list by value, so removing entries from the queues does not disturb the loop. There is
// no co_await inside, so a run finishes before the event loop goes on; m_isSyncing matters for a
// slot that reacts to syncProgressChanged by asking for another run.
QCoro::Task<void> OptimizedSyncService::processOperations(QList<SyncOperation> operations)
{
    if (operations.isEmpty())
        co_return;
    m_isSyncing = true;
    setProgress(0.0);
    try {
        int handled = 0;
        for (const SyncOperation &listed : operations) {
            ++handled;
            m_currentOperation = SyncOperation::typeName(listed.type) + QLatin1Char(' ') + listed.collection;
            try {
                const bool ok = executeOperation(listed);
                if (ok) {
                    removeOperationFromQueue(listed);
                    ++m_successfulSyncs;
                } else {
                    // The queued copy carries the count of earlier runs.
                    QList<SyncOperation> &queue = m_queues[listed.priority];
                    // Only the first entry with this id gets its count raised, whereas
                    // removeOperationFromQueue takes out every entry with the id in that queue.
                    for (SyncOperation &queued : queue) {
                        if (queued.id != listed.id)
                            continue;
                        queued.retryCount += 1;
                        queued.lastAttempt = m_options.clock.currentDateTime();
                        // The limit counts retries after the first failure. With normal priority
                        // it is 2, so failures raise the count to 1, 2 and then 3, and the third
                        // drops the operation. Only the drop adds to m_failedSyncs, not the
                        // failures before it.
                        if (queued.retryCount > SyncOperation::maxRetries(queued.priority)) {
                            const qint64 count = queued.retryCount;
                            // Copied because the removal destroys the element that queued refers
                            // to; the log line needs its id afterwards, and the break below leaves
                            // the loop before its iterators are used again.
                            const SyncOperation dropped = queued;
                            removeOperationFromQueue(dropped);
                            ++m_failedSyncs;
                            log(QStringLiteral("❌ Opération abandonnée après %1 tentatives: %2").arg(count).arg(dropped.id));
                        }
                        break;
                    }
                }
            } catch (const std::exception &e) {
                log(QStringLiteral("❌ Erreur lors de l'exécution: ") + QString::fromUtf8(e.what()));
                // An exception stores its text in the queued entry, which stays for a later run
                // with its retryCount unchanged.
                for (SyncOperation &queued : m_queues[listed.priority]) {
                    if (queued.id == listed.id)
                        queued.error = QString::fromUtf8(e.what());
                }
                ++m_failedSyncs;
            }
            // The cast avoids integer division: the first of four operations gives 0.25, where
            // integers would give 0.
            setProgress(double(handled) / operations.size());
        }
        // Saved once per run and not per operation, so the stored list changes only when the loop
        // is done.
        savePendingOperations();
        updatePendingOperationsCount();
    } catch (const std::exception &e) {
        log(QStringLiteral("❌ Erreur lors de l'exécution: ") + QString::fromUtf8(e.what()));
    }
    m_isSyncing = false;
    // Listeners see 1.0 after the last operation and then this 0.0, so zero means idle as well as
    // just started.
    setProgress(0.0);
    m_currentOperation.clear();
}

// Returns whether the operation may leave its queue. It counts attempts, so an operation that
// fails twice and then succeeds adds three to m_totalOperations.
bool OptimizedSyncService::executeOperation(const SyncOperation &op)
{
    ++m_totalOperations;
    // Dereferences op.data, so it may be called only after the check that data is present. Any
    // value other than null counts as a key, even 0.
    auto hasKey = [&]() {
        const QJsonValue id = op.data->value(QStringLiteral("id"));
        const QJsonValue uuid = op.data->value(QStringLiteral("uuid"));
        return (!id.isNull() && !id.isUndefined()) || (!uuid.isNull() && !uuid.isUndefined());
    };
    switch (op.type) {
    case SyncOperationType::fetch:
        log(QStringLiteral("ℹ️ Firestore n'est plus utilisé pour ") + op.collection);
        return true;
    case SyncOperationType::create:
        if (!op.data) {
            log(QStringLiteral("❌ Erreur create %1: aucune donnée").arg(op.collection));
            return false;
        }
        log(QStringLiteral("ℹ️ Firestore n'est plus utilisé pour créer ") + op.collection);
        return true;
    case SyncOperationType::update:
    case SyncOperationType::remove: {
        const bool isUpdate = op.type == SyncOperationType::update;
        if (!op.data || !hasKey()) {
            log(QStringLiteral("❌ Erreur %1 %2: identifiant manquant").arg(isUpdate ? "update" : "delete", op.collection));
            return false;
        }
        log((isUpdate ? QStringLiteral("ℹ️ Firestore n'est plus utilisé pour mettre à jour ")
                      : QStringLiteral("ℹ️ Firestore n'est plus utilisé pour supprimer "))
            + op.collection);
        return true;
    }
    // Takes in incremental, batch and conflictResolution. They return false like missing data, so
    // they are retried and finally dropped at the limit of their priority.
    default:
        log(QStringLiteral("⚠️ Type d'opération non supporté: SyncOperationType.") + SyncOperation::typeName(op.type));
        return false;
    }
}

// Looks only in the queue of the given priority, so that field must still be the one the operation
// was queued under.
void OptimizedSyncService::removeOperationFromQueue(const SyncOperation &operation)
{
    m_queues[operation.priority].removeIf([&](const SyncOperation &o) { return o.id == operation.id; });
}

// Writes the queues in kOrder, each entry as its own JSON text, which lets loadPendingOperations
// reject a single one.
void OptimizedSyncService::savePendingOperations()
{
    QStringList texts;
    for (SyncPriority p : kOrder) {
        for (const SyncOperation &op : m_queues.value(p))
            texts << QString::fromUtf8(op.toJson());
    }
    if (!m_prefs->setStringList(kOperationsKey, texts))
        log(QStringLiteral("❌ Erreur lors de la sauvegarde: écriture refusée"));
}

void OptimizedSyncService::updatePendingOperationsCount()
{
    int count = 0;
    for (SyncPriority p : kOrder)
        count += m_queues.value(p).size();
    m_pendingOperationsCount = count;
}

} // namespace app
