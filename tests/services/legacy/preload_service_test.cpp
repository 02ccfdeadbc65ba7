// The preload service: which data type loads at start, its load figures,
// and when the idle, progressive and predictive preloads run.
#include "tests/services/legacy/legacy_fixture.h"

#include "tests/support/test_registry.h"

#include "app/legacy/performance/performance_monitor.h"
#include "app/legacy/preload/preload_service.h"
#include "app/legacy/sync_optimized/optimized_sync_service.h"

#include <QCoroTask>
#include <QTest>

using namespace app;
using legacytest::LegacyFixture;

namespace {
// One stored operation that the 10 s tick replays.
const char *const kQueuedFetch = "{\"id\":\"a\",\"type\":\"fetch\",\"priority\":\"high\",\"collection\":\"users\","
                                 "\"scheduledAt\":\"2024-03-04T07:00:00.000\",\"conflictStrategy\":\"clientWins\"}";
} // namespace

// Runs a PreloadService on a real cache manager whose entries end up in the fixture's preferences.
// init prepares the cache, each slot calls start for an initialised service, and written tells
// from the stored metadata which types have been loaded. The providers are null, so the loaded
// lists are empty and the evidence is that an entry exists or when it was last accessed, not what
// it holds. Time moves only through the fixture's clock, except for the short reset delay.
class PreloadServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LegacyFixture> m_fx;
    // Needs the fixture's store, hence declared after it and reset before it in cleanup.
    std::unique_ptr<CacheManager> m_cache;
    // Not owned: idlePreload points it at a local object. It stays null elsewhere, which the
    // preload service sees as no sync service.
    OptimizedSyncService *m_sync = nullptr;

    // The startup load has already run when this returns. The caller owns the service and must let
    // it go before cleanup resets the cache, which a local in the slot does.
    std::unique_ptr<PreloadService> start()
    {
        PreloadService::Options o;
        o.clock = m_fx->time.clock();
        o.cacheManager = [this]() { return m_cache.get(); };
        // Reads the member at each call, so setting m_sync later also changes what an already
        // started service sees.
        o.syncService = [this]() { return m_sync; };
        o.schoolProvider = []() { return nullptr; };
        o.userProvider = []() { return nullptr; };
        // Real time, not the test clock: long enough to read the finished state right after start,
        // short enough to wait for its reset.
        o.resetDelay = std::chrono::milliseconds(30);
        auto service = std::make_unique<PreloadService>(o);
        QCoro::waitFor(service->init());
        return service;
    }

    // An empty list counts as written too, because its metadata is stored all the same.
    bool written(const QString &key) const { return m_fx->prefs->contains(QStringLiteral("meta_") + key); }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<LegacyFixture>();
        m_cache = m_fx->makeCache();
        QCoro::waitFor(m_cache->init());
        // A failed check leaves idlePreload before its own reset, and the pointer would then name
        // a destroyed object in the next slot.
        m_sync = nullptr;
    }

    void cleanup()
    {
        m_cache.reset();
        m_fx.reset();
    }

    // Only the schools load at start (priority 1, immediate); the others
    // wait for their own method. Without a school provider the list is
    // empty and still counts as a successful load.
    void startLoadsTheImmediateTypeOnly()
    {
        auto preload = start();
        QVERIFY(preload->isInitialized());
        QVERIFY(preload->timersActive());
        QVERIFY(written(QStringLiteral("schools")));
        QCOMPARE(m_fx->storedList(QStringLiteral("schools")).size(), 0);
        for (const QString &key : {QStringLiteral("users"), QStringLiteral("classes"), QStringLiteral("statistics")})
            QVERIFY2(!written(key), qPrintable(key));
        const PreloadMetrics schools = preload->metrics().value(CacheDataType::schools);
        QCOMPARE(schools.totalAttempts, qint64(1));
        QCOMPARE(schools.successfulLoads, qint64(1));
        QCOMPARE(preload->metrics().value(CacheDataType::users).totalAttempts, qint64(0));
        QCOMPARE(preload->preloadProgress(), 100.0);
        // Read before the event loop runs again, so the delayed reset cannot have cleared it yet.
        QCOMPARE(preload->currentPreloadTask(), QStringLiteral("Préchargement terminé"));
        QVERIFY(!preload->isPreloading());
        // Waiting here runs the event loop, which lets the 30 ms reset happen; the progress goes
        // back to 0 with the text.
        QTRY_COMPARE(preload->currentPreloadTask(), QString());
        QCOMPARE(preload->preloadProgress(), 0.0);
        // Its loaders stand as the cache manager's callbacks for every type.
        for (CacheDataType type : cachetypes::all())
            QVERIFY(m_cache->hasCallback(type));
    }

    void averageLoadTime()
    {
        auto preload = start();
        preload->updateMetrics(CacheDataType::users, true, 100);
        QCOMPARE(preload->metrics().value(CacheDataType::users).averageLoadTimeMs, qint64(100));
        // A failed load counts in the average as well: (100 + 301) / 2 is 200 in whole
        // milliseconds, and one success in two attempts is 50 %.
        preload->updateMetrics(CacheDataType::users, false, 301);
        const PreloadMetrics m = preload->metrics().value(CacheDataType::users);
        QCOMPARE(m.averageLoadTimeMs, qint64(200));
        QCOMPARE(m.toMap().value(QStringLiteral("successRate")).toDouble(), 50.0);
    }

    // The idle preload loads the classes when their list is invalid, and
    // never while the sync service replays its queue.
    void idlePreload()
    {
        auto preload = start();
        QCoro::waitFor(preload->performIdlePreload());
        QVERIFY(written(QStringLiteral("classes")));
        QVERIFY(!written(QStringLiteral("users")));
        // Serves as the mark for the rest of the slot: an unchanged access time means that the
        // preload left the entry alone.
        const QDateTime first = m_cache->metadata(QStringLiteral("classes"))->lastAccessed;

        // Still valid within six hours: not even read again.
        m_fx->time.advanceSecs(3600);
        QCoro::waitFor(preload->performIdlePreload());
        QCOMPARE(m_cache->metadata(QStringLiteral("classes"))->lastAccessed, first);

        // During a sync run, nothing, though the list has expired.
        m_fx->time.advanceSecs(6 * 3600);
        // Put in the store before the sync service is initialised, so that it starts with
        // something to replay.
        m_fx->prefs->setStringList(QStringLiteral("sync_operations"), {QString::fromLatin1(kQueuedFetch)});
        PerformanceMonitor::Options mo;
        mo.preferences = m_fx->prefs;
        // Declared before the sync service, which reaches it by reference, so it outlives that
        // service.
        PerformanceMonitor monitor(mo);
        OptimizedSyncService::Options so;
        so.preferences = m_fx->prefs;
        so.cacheManager = [this]() { return m_cache.get(); };
        so.performanceMonitor = [&monitor]() { return &monitor; };
        OptimizedSyncService sync(so);
        QCoro::waitFor(sync.init());
        m_sync = &sync;
        bool ranDuringSync = false;
        // The handler runs from inside the replay, the moment at which an idle preload must hold
        // back. The isSyncing test leaves out progress signals sent outside a run.
        connect(&sync, &OptimizedSyncService::syncProgressChanged, this, [&](double progress) {
            if (progress > 0.0 && sync.isSyncing()) {
                QCoro::waitFor(preload->performIdlePreload());
                ranDuringSync = m_cache->metadata(QStringLiteral("classes"))->lastAccessed != first;
            }
        });
        QCoro::waitFor(sync.processImmediatePriorityQueue());
        QVERIFY(!ranDuringSync);
        QCOMPARE(m_cache->metadata(QStringLiteral("classes"))->lastAccessed, first);

        // The same call, with the run over and the list still expired, now loads. The clock has
        // not moved, so the access time equals now exactly.
        QCoro::waitFor(preload->performIdlePreload());
        QCOMPARE(m_cache->metadata(QStringLiteral("classes"))->lastAccessed, m_fx->time.now);
        // The sync service is destroyed before the preload service, which was declared first, so
        // the pointer must not outlast this slot's locals.
        m_sync = nullptr;
    }

    void progressivePreloadTakesTheQueueInOrder()
    {
        auto preload = start();
        // With nothing queued the call loads nothing; the startup load does not fill this queue.
        QCoro::waitFor(preload->performProgressivePreload());
        QVERIFY(!written(QStringLiteral("users")));
        preload->enqueueProgressive(CacheDataType::users);
        preload->enqueueProgressive(CacheDataType::statistics);
        // One call takes one entry from the front: users now, statistics at the next call.
        QCoro::waitFor(preload->performProgressivePreload());
        QVERIFY(written(QStringLiteral("users")));
        QVERIFY(!written(QStringLiteral("statistics")));
        QCOMPARE(preload->queueLength(), 1);
        QCoro::waitFor(preload->performProgressivePreload());
        QVERIFY(written(QStringLiteral("statistics")));
        QCOMPARE(preload->queueLength(), 0);
    }

    void predictiveNeeds_data()
    {
        QTest::addColumn<QList<int>>("accessMinutes");
        QTest::addColumn<int>("checkSecondsAfterLast");
        QTest::addColumn<bool>("due");
        // The accesses lie 600 s apart and 480 s is 80 % of that. The bound itself is already due,
        // and one second less is not.
        QTest::newRow("every 10 min, 8 min after") << QList<int>{0, 10, 20} << 480 << true;
        QTest::newRow("every 10 min, just under 8 min after") << QList<int>{0, 10, 20} << 479 << false;
        // Two hours is far beyond the single 10-minute interval, so it is the number of accesses
        // alone that keeps this from being due.
        QTest::newRow("two accesses are never due") << QList<int>{0, 10} << 7200 << false;
    }
    void predictiveNeeds()
    {
        QFETCH(QList<int>, accessMinutes);
        QFETCH(int, checkSecondsAfterLast);
        QFETCH(bool, due);
        auto preload = start();
        // Taken before the clock moves. The accesses are recorded ahead of it, then it jumps past
        // the last one: 20 × 60 + 480 = 1,680 s in the first row.
        const QDateTime origin = m_fx->time.now;
        for (int minute : accessMinutes)
            preload->recordAccess(CacheDataType::statistics, origin.addSecs(minute * 60));
        m_fx->time.advanceSecs(accessMinutes.last() * 60 + checkSecondsAfterLast);
        const QList<CacheDataType> expected = due ? QList<CacheDataType>{CacheDataType::statistics} : QList<CacheDataType>{};
        // The whole list is compared, so a type that was merely loaded at start must not appear
        // either.
        QVERIFY(preload->analyzePredictiveNeeds() == expected);
        QCoro::waitFor(preload->performPredictivePreload());
        QCOMPARE(written(QStringLiteral("statistics")), due);
    }
};

TAVELO_TEST(PreloadServiceTest)
#include "preload_service_test.moc"
