// The performance monitor: the score, per-operation figures, alerts and the
// bounded lists it keeps and stores.
#include "tests/services/legacy/legacy_fixture.h"

#include "tests/support/test_registry.h"

#include "app/legacy/performance/performance_monitor.h"

#include <QCoroTask>
#include <QTest>

#include <stdexcept>

using namespace app;
using legacytest::LegacyFixture;

// Checks a PerformanceMonitor against a clock that moves only when a test moves it, so durations,
// averages and ages come out as exact numbers. Each slot gets a new fixture and monitor from init
// and gives both up in cleanup. Figures go in by three ways: set directly, recorded as ready-made
// metrics, or produced by measure, which runs a timed operation through the monitor. The checks
// then read the score, the per-operation figures, the alerts and the lists written to the
// fixture's preferences.
class PerformanceMonitorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LegacyFixture> m_fx;
    // Declared after the fixture whose preferences and clock it uses, so it is also destroyed
    // before it.
    std::unique_ptr<PerformanceMonitor> m_monitor;

    // An operation that takes `ms` on the test clock and fails or answers
    // `size` items.
    QCoro::Task<bool> measure(const QString &name, qint64 ms, bool fails, int size = 2)
    {
        // The lambda is a coroutine, and its captures live in the closure, not in the coroutine
        // frame. Keeping it in a named local holds them alive until the co_await below has
        // finished.
        std::function<QCoro::Task<QList<int>>()> op = [this, ms, fails, size]() -> QCoro::Task<QList<int>> {
            // Moving the clock inside the operation is what gives it a duration; nothing really
            // waits.
            m_fx->time.advanceMs(ms);
            if (fails)
                throw std::runtime_error("lecture refusée");
            // Parentheses matter: (3, 0) makes three zeros, while braces would make a list of the
            // two values 3 and 0.
            co_return QList<int>(size, 0);
        };
        // True means the monitor let the operation's exception through to its caller after
        // recording it.
        bool passedOn = false;
        try {
            co_await m_monitor->measureOperation<QList<int>>(op, name);
        } catch (const std::runtime_error &) {
            passedOn = true;
        }
        co_return passedOn;
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<LegacyFixture>();
        PerformanceMonitor::Options o;
        o.preferences = m_fx->prefs;
        o.clock = m_fx->time.clock();
        o.cacheManager = []() { return nullptr; };
        o.syncService = []() { return nullptr; };
        m_monitor = std::make_unique<PerformanceMonitor>(o);
        QCoro::waitFor(m_monitor->init());
    }

    void cleanup()
    {
        // The monitor goes first, while the preferences and clock it was given still exist.
        m_monitor.reset();
        m_fx.reset();
    }

    void score_data()
    {
        QTest::addColumn<double>("cacheEfficiency");
        QTest::addColumn<double>("averageResponse");
        QTest::addColumn<double>("syncRate");
        QTest::addColumn<double>("memory");
        QTest::addColumn<double>("score");
        // The rows fit parts of 30 for the cache, 25 for response, 25 for sync and 20 for memory.
        // Here 500 ms over 1,000 costs 5 and 10 MB over 50 costs 1, so 0 + 20 + 25 + 19 = 64.
        QTest::newRow("1,500 ms, 60 MB, full sync, no cache") << 0.0 << 1500.0 << 100.0 << 60.0 << 64.0;
        QTest::newRow("everything at its best") << 100.0 << 1000.0 << 100.0 << 50.0 << 100.0;
        // Without a floor, 9,000 ms would give 25 - 80 = -55 and drag the sum below zero.
        QTest::newRow("parts never go below zero") << 0.0 << 9000.0 << 0.0 << 900.0 << 0.0;
        QTest::newRow("half of each") << 50.0 << 2250.0 << 50.0 << 150.0 << 15.0 + 12.5 + 12.5 + 10.0;
    }
    void score()
    {
        QFETCH(double, cacheEfficiency);
        QFETCH(double, averageResponse);
        QFETCH(double, syncRate);
        QFETCH(double, memory);
        QFETCH(double, score);
        m_monitor->setFigures(cacheEfficiency, averageResponse, syncRate, memory);
        m_monitor->calculatePerformanceScore();
        QCOMPARE(m_monitor->performanceScore(), score);
    }

    // Without the sync service the sync part counts in full.
    void syncRateWithoutSyncService()
    {
        QCOMPARE(m_monitor->getSyncStats().value(QStringLiteral("successRate")).toDouble(), 100.0);
        // Collecting has to refresh the score as well, since nothing here calls
        // calculatePerformanceScore.
        QCoro::waitFor(m_monitor->collectSystemMetrics());
        QCOMPARE(m_monitor->syncSuccessRate(), 100.0);
        // In order: no cache manager gives 0, no measured operation leaves the response part
        // whole, then sync and memory in full.
        QCOMPARE(m_monitor->performanceScore(), 0.0 + 25.0 + 25.0 + 20.0);
    }

    void operationFigures()
    {
        QVERIFY(!QCoro::waitFor(measure(QStringLiteral("user_fetch"), 100, false, 3)));
        // 301 makes the sum odd: (100 + 301) / 2 is 200.5, which the per-operation figure cuts to
        // 200 while averageResponseTime keeps the half.
        QVERIFY(QCoro::waitFor(measure(QStringLiteral("user_fetch"), 301, true)));
        const OperationStats stats = m_monitor->operationStats().value(QStringLiteral("user_fetch"));
        QCOMPARE(stats.totalCalls, qint64(2));
        QCOMPARE(stats.averageDurationMs, qint64(200));
        QCOMPARE(stats.minDurationMs, qint64(100));
        QCOMPARE(stats.maxDurationMs, qint64(301));
        // The failed call counts as a call but adds no items, so only the first one's 3 remain.
        QCOMPARE(stats.totalDataSize, qint64(3));
        QCOMPARE(stats.toMap().value(QStringLiteral("successRate")).toDouble(), 50.0);
        QCOMPARE(m_monitor->metrics().last().errorMessage, std::optional<QString>(QStringLiteral("lecture refusée")));

        // Both count in the response time of the last ten minutes.
        QCoro::waitFor(m_monitor->collectSystemMetrics());
        QCOMPARE(m_monitor->averageResponseTime(), 200.5);
    }

    // A failing operation of 3.5 s raises a slow-operation alert and a
    // failure alert; both are stored.
    void slowFailureRaisesTwoAlerts()
    {
        QVERIFY(QCoro::waitFor(measure(QStringLiteral("school_fetch"), 3500, true)));
        const auto alerts = m_monitor->alerts();
        QCOMPARE(alerts.size(), 2);
        QCOMPARE(alerts.at(0).alertType, QStringLiteral("slow_operation"));
        QCOMPARE(alerts.at(0).severity, QStringLiteral("high"));
        QCOMPARE(alerts.at(0).message, QStringLiteral("Opération lente détectée: school_fetch (3500ms)"));
        QCOMPARE(alerts.at(1).alertType, QStringLiteral("operation_failure"));
        QCOMPARE(alerts.at(1).severity, QStringLiteral("medium"));
        QCOMPARE(m_fx->prefs->getStringList(QStringLiteral("performance_alerts"))->size(), 2);
    }

    // At most 500 metrics in memory; the store keeps the 100 oldest of them,
    // and a new monitor reads them back.
    void metricListsAreBounded()
    {
        // One more than the limit, so exactly op-0 falls out and op-1 becomes the first.
        for (int i = 0; i < 501; ++i) {
            PerformanceMetric metric;
            metric.operationName = QStringLiteral("op-%1").arg(i);
            // The clock stands still during the loop, so no metric can leave the list because of
            // its age.
            metric.timestamp = m_fx->time.now;
            metric.isSuccess = true;
            QCoro::waitFor(m_monitor->recordMetric(metric));
        }
        QCOMPARE(m_monitor->metrics().size(), 500);
        QCOMPARE(m_monitor->metrics().first().operationName, QStringLiteral("op-1"));
        const QStringList stored = m_fx->prefs->getStringList(QStringLiteral("performance_metrics")).value();
        QCOMPARE(stored.size(), 100);

        PerformanceMonitor::Options o;
        o.preferences = m_fx->prefs;
        o.clock = m_fx->time.clock();
        o.cacheManager = []() { return nullptr; };
        PerformanceMonitor reloaded(o);
        QCoro::waitFor(reloaded.init());
        QCOMPARE(reloaded.metrics().size(), 100);
        // op-1 to op-100 shows that the store keeps the old end of the list, in its order.
        QCOMPARE(reloaded.metrics().first().operationName, QStringLiteral("op-1"));
        QCOMPARE(reloaded.metrics().last().operationName, QStringLiteral("op-100"));

        // The hourly clean-up drops what is older than a day.
        m_fx->time.advanceSecs(24 * 3600 + 1);
        reloaded.cleanupOldMetrics();
        QCOMPARE(reloaded.metrics().size(), 0);
        // Accepts both a removed key and a stored empty list.
        QCOMPARE(m_fx->prefs->getStringList(QStringLiteral("performance_metrics")).value_or(QStringList()).size(), 0);
    }
};

TAVELO_TEST(PerformanceMonitorTest)
#include "performance_monitor_test.moc"
