// The older sync queue: replays by priority, abandons an operation after
// its priority's retries, and publishes its progress and counters.
#include "tests/services/legacy/legacy_fixture.h"

#include "tests/support/test_registry.h"

#include "app/legacy/performance/performance_monitor.h"
#include "app/legacy/sync_optimized/optimized_sync_service.h"

#include <QCoroTask>
#include <QTest>

using namespace app;
using legacytest::LegacyFixture;

namespace {

// Builds one element of the stored "sync_operations" list, which is what the service loads in
// init(). The parameters are the fields that decide an operation's fate; the rest are fixed, with
// no attempt made so far.
QString storedOperation(const QString &id, const QString &type, const QString &priority, const QJsonValue &data)
{
    const QJsonObject op{{QStringLiteral("id"), id},
                         {QStringLiteral("type"), type},
                         {QStringLiteral("priority"), priority},
                         {QStringLiteral("collection"), QStringLiteral("users")},
                         {QStringLiteral("data"), data},
                         {QStringLiteral("scheduledAt"), QStringLiteral("2024-03-04T07:00:00.000")},
                         {QStringLiteral("conflictStrategy"), QStringLiteral("clientWins")},
                         {QStringLiteral("metadata"), QJsonObject()},
                         {QStringLiteral("retryCount"), 0},
                         {QStringLiteral("lastAttempt"), QJsonValue::Null},
                         {QStringLiteral("error"), QJsonValue::Null}};
    return QString::fromUtf8(QJsonDocument(op).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON object gives an empty object, so the checks on its fields then fail on
// empty or zero values instead of crashing.
QJsonObject decoded(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

class OptimizedSyncServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LegacyFixture> m_fx;
    // The service reaches this cache and the monitor through getters that return raw pointers, so
    // both must outlive each service that start() makes.
    std::unique_ptr<CacheManager> m_cache;
    std::unique_ptr<PerformanceMonitor> m_monitor;

    // init() loads the stored operations, so a test must fill the preferences before calling this.
    // The caller owns the service and holds it in a local, which ends before cleanup() releases
    // what the service points to.
    std::unique_ptr<OptimizedSyncService> start()
    {
        OptimizedSyncService::Options o;
        o.preferences = m_fx->prefs;
        o.clock = m_fx->time.clock();
        o.cacheManager = [this]() { return m_cache.get(); };
        o.performanceMonitor = [this]() { return m_monitor.get(); };
        auto service = std::make_unique<OptimizedSyncService>(o);
        QCoro::waitFor(service->init());
        return service;
    }

    // A missing key and an empty list both come back empty here, so a test that must tell them
    // apart asks the preferences directly.
    QStringList stored() const
    {
        return m_fx->prefs->getStringList(QStringLiteral("sync_operations")).value_or(QStringList());
    }

private Q_SLOTS:
    // Runs before each row, giving each an empty store and counters at zero.
    void init()
    {
        m_fx = std::make_unique<LegacyFixture>();
        m_cache = m_fx->makeCache();
        PerformanceMonitor::Options mo;
        mo.preferences = m_fx->prefs;
        m_monitor = std::make_unique<PerformanceMonitor>(mo);
    }

    // Releases the members in reverse order of creation, the fixture last, since the cache holds a
    // clock that points into it.
    void cleanup()
    {
        m_monitor.reset();
        m_cache.reset();
        m_fx.reset();
    }

    // The column replays is the number of runs until the operation leaves the queue: one first try
    // plus the retries of its priority. High allows 3 retries and so 4 runs, immediate 5 and 6,
    // normal 2 and 3, low and background 1 and 2.
    void replaysUntilDoneOrAbandoned_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<bool>("fastTimerReplays");
        QTest::addColumn<int>("replays");
        QTest::addColumn<bool>("succeeds");
        const QJsonValue none = QJsonValue::Null;
        // Data that is present but has neither an id nor a uuid, which an update needs to name its
        // record.
        const QJsonObject noKey{{QStringLiteral("nom"), QStringLiteral("Awa")}};
        QTest::newRow("high create without data, abandoned at the 4th failure")
            << "create" << "high" << none << true << 4 << false;
        QTest::newRow("immediate batch, six replays") << "batch" << "immediate" << QJsonValue(noKey) << true << 6 << false;
        QTest::newRow("normal update without id, three replays") << "update" << "normal" << QJsonValue(noKey) << false << 3
                                                                  << false;
        QTest::newRow("low delete without data, two replays") << "delete" << "low" << none << false << 2 << false;
        QTest::newRow("background incremental, two replays") << "incremental" << "background" << none << false << 2
                                                              << false;
        QTest::newRow("fetch succeeds whatever its data") << "fetch" << "high" << none << true << 1 << true;
        // The counterpart of the row without id: a uuid alone is enough, so the first run
        // succeeds.
        QTest::newRow("update with a uuid only succeeds")
            << "update" << "normal" << QJsonValue(QJsonObject{{QStringLiteral("uuid"), QStringLiteral("u-1")}}) << false
            << 1 << true;
    }
    void replaysUntilDoneOrAbandoned()
    {
        QFETCH(QString, type);
        QFETCH(QString, priority);
        QFETCH(QJsonValue, data);
        QFETCH(bool, fastTimerReplays);
        QFETCH(int, replays);
        QFETCH(bool, succeeds);
        m_fx->prefs->setStringList(QStringLiteral("sync_operations"),
                                   {storedOperation(QStringLiteral("op-1"), type, priority, data)});
        auto sync = start();
        QCOMPARE(sync->pendingOperationsCount(), 1);

        // For these priorities the fast pass must not even count an attempt. If it did, the total
        // in the loop below would be one ahead of run.
        if (!fastTimerReplays) {
            // The 10 s tick leaves normal, low and background operations alone.
            QCoro::waitFor(sync->processImmediatePriorityQueue());
            QCOMPARE(sync->totalOperations(), 0);
        }
        for (int run = 1; run <= replays; ++run) {
            // Moving the clock before each run gives each attempt its own time, so the lastAttempt
            // check below cannot pass on a value left from the run before.
            m_fx->time.advanceSecs(10);
            if (fastTimerReplays)
                QCoro::waitFor(sync->processImmediatePriorityQueue());
            else
                QCoro::waitFor(sync->processAllQueues());
            // Each replay counts, retries included, so one operation that is abandoned on its
            // fourth run adds 4 to the total.
            QCOMPARE(sync->totalOperations(), run);
            // Before the last run the operation is still stored. For a high create, retryCount
            // reads 1, 2 and 3 after the first three runs, and the fourth failure removes it.
            if (run < replays) {
                QCOMPARE(sync->pendingOperationsCount(), 1);
                QCOMPARE(stored().size(), 1);
                const QJsonObject op = decoded(stored().first());
                QCOMPARE(op.value(QStringLiteral("retryCount")).toInt(), run);
                QCOMPARE(QDateTime::fromString(op.value(QStringLiteral("lastAttempt")).toString(), Qt::ISODateWithMs),
                         m_fx->time.now);
                // A failed attempt that will be retried is not yet a failed sync; that counter
                // moves only when the operation is given up.
                QCOMPARE(sync->failedSyncs(), 0);
            }
        }
        QCOMPARE(sync->pendingOperationsCount(), 0);
        // Success and abandonment both empty the store, so only the two counters below tell them
        // apart.
        QCOMPARE(stored(), QStringList());
        QCOMPARE(sync->successfulSyncs(), succeeds ? 1 : 0);
        QCOMPARE(sync->failedSyncs(), succeeds ? 0 : 1);

        // Gone for good: later ticks replay nothing.
        QCoro::waitFor(sync->processAllQueues());
        QCOMPARE(sync->totalOperations(), replays);
    }

    // Four operations in one run: the progress moves by quarters and falls
    // back to zero, and the run's figures are what the monitor reads.
    void progressFigures()
    {
        // One operation per priority plus "d", whose type "nope" is unknown. "b" has no data and
        // fails its create, so the run mixes success and failure.
        QStringList ops;
        ops << storedOperation(QStringLiteral("a"), QStringLiteral("fetch"), QStringLiteral("immediate"), QJsonValue::Null)
            << storedOperation(QStringLiteral("b"), QStringLiteral("create"), QStringLiteral("high"), QJsonValue::Null)
            << storedOperation(QStringLiteral("c"), QStringLiteral("fetch"), QStringLiteral("normal"), QJsonValue::Null)
            << storedOperation(QStringLiteral("d"), QStringLiteral("nope"), QStringLiteral("low"), QJsonValue::Null)
            << storedOperation(QStringLiteral("e"), QStringLiteral("fetch"), QStringLiteral("background"),
                               QJsonValue::Null);
        m_fx->prefs->setStringList(QStringLiteral("sync_operations"), ops);
        auto sync = start();
        // The element naming no operation type is skipped at load.
        QCOMPARE(sync->pendingOperationsCount(), 4);
        // Loading skips the unknown element but does not rewrite the store, so all five texts are
        // still there until a run saves the queue.
        QCOMPARE(stored().size(), 5);

        QList<double> progress;
        QStringList during;
        QList<bool> syncing;
        // The slot runs directly inside the signal, so the current operation and the syncing flag
        // are read as they are at that moment and not after the run.
        connect(sync.get(), &OptimizedSyncService::syncProgressChanged, this, [&](double p) {
            progress << p;
            during << sync->currentOperation();
            syncing << sync->isSyncing();
        });
        QCoro::waitFor(sync->processAllQueues());
        // Six signals: zero at the start, one step of 1/4 per operation, and the reset. The failed
        // create moves the progress as well, as it counts operations handled and not successes.
        QCOMPARE(progress, (QList<double>{0.0, 0.25, 0.5, 0.75, 1.0, 0.0}));
        // Drops the signals for the start and the reset. The rest follow the order of priority,
        // and each step still names the operation it has just finished.
        QCOMPARE(during.mid(1, 4), (QStringList{QStringLiteral("fetch users"), QStringLiteral("create users"),
                                                QStringLiteral("fetch users"), QStringLiteral("fetch users")}));
        // On the last signal the flag is already down, so a listener that sees the progress return
        // to zero also sees an idle service.
        QCOMPARE(syncing, (QList<bool>{true, true, true, true, true, false}));
        QCOMPARE(sync->syncProgress(), 0.0);
        QCOMPARE(sync->currentOperation(), QString());
        QCOMPARE(sync->totalOperations(), 4);
        // Three of the four succeeded. The failed create has retries left, so it is the one still
        // pending.
        QCOMPARE(sync->successfulSyncs(), 3);
        QCOMPARE(sync->pendingOperationsCount(), 1);
        // The run rewrote the store: the unreadable element is gone, the
        // failed create stays with its count.
        QCOMPARE(stored().size(), 1);
        QCOMPARE(decoded(stored().first()).value(QStringLiteral("id")).toString(), QStringLiteral("b"));

        // What the performance monitor reports from these figures.
        PerformanceMonitor::Options mo;
        mo.preferences = m_fx->prefs;
        // The monitor asks for the service through this getter and reads the counters of the run
        // above. Declared after sync, it is destroyed first.
        mo.syncService = [&sync]() { return sync.get(); };
        PerformanceMonitor monitor(mo);
        const QVariantMap stats = monitor.getSyncStats();
        QCOMPARE(stats.value(QStringLiteral("totalOperations")).toInt(), 4);
        QCOMPARE(stats.value(QStringLiteral("pendingOperations")).toInt(), 1);
        // 3 successes out of 4 operations, as a percentage: 3 / 4 * 100 = 75.
        QCOMPARE(stats.value(QStringLiteral("successRate")).toDouble(), 75.0);
    }

    void nothingStoredWritesNothing()
    {
        auto sync = start();
        QCOMPARE(sync->pendingOperationsCount(), 0);
        QVERIFY(sync->timersActive());
        QCoro::waitFor(sync->processImmediatePriorityQueue());
        QCoro::waitFor(sync->processAllQueues());
        // stored() could not show this, as it returns an empty list in either case. The key itself
        // must be absent: running an empty queue does not create it.
        QVERIFY(!m_fx->prefs->contains(QStringLiteral("sync_operations")));
        QCOMPARE(sync->totalOperations(), 0);
    }

    void missingMonitorFailsInit()
    {
        // Built by hand, because start() supplies a monitor and awaits init() itself.
        OptimizedSyncService::Options o;
        o.preferences = m_fx->prefs;
        o.cacheManager = [this]() { return m_cache.get(); };
        o.performanceMonitor = []() { return nullptr; };
        OptimizedSyncService sync(o);
        bool failed = false;
        // The lambda is a temporary that lives until the end of this statement, so its captures
        // stay valid while waitFor drives the coroutine. Catching inside it turns the exception
        // into a flag.
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                co_await sync.init();
            } catch (const std::exception &) {
                failed = true;
            }
        }());
        QVERIFY(failed);
        // A failed init() must leave no timer running that would replay operations on a half-built
        // service.
        QVERIFY(!sync.timersActive());
    }
};

TAVELO_TEST(OptimizedSyncServiceTest)
#include "optimized_sync_service_test.moc"
