/*
 * Drives SyncService with scripted steps in place of real ones, to check how a run starts, stops,
 * is joined and reports itself. A Script makes the steps, each of which notes its name and may
 * then wait, record a failure or throw; the tests compare these notes with the service's status,
 * outcome and log. The steps point back to their Script, so it is declared before the service and
 * outlives it. Its service pointer is set once the service exists, before a step that records a
 * failure can run. The last tests need no steps and look at the failure log alone.
 */
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/settle.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_registry.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QCoroTimer>
#include <QTimer>

#include <stdexcept>

using namespace app;

using testsupport::pause;

namespace {

// Steps that only write down that they ran; `throwAt` escapes, `failAt`
// records one failure and goes on, `slowAt` waits (while `held`, until the
// test lets it go: what the test does meanwhile happens during the step,
// however slow the machine).
struct Script {
    // Names in the order the steps began. A name is added before any wait or throw, so a step that
    // fails is listed too.
    QStringList ran;
    QString throwAt;
    QString failAt;
    QString slowAt;
    // Read only by the step named in slowAt, every 5 ms once its first 200 ms are over.
    bool held = false;
    // Used only by the step named in failAt. It can't be given earlier, since the service takes
    // the steps in its constructor.
    SyncService *service = nullptr;

    std::vector<SyncStep> steps(const QStringList &names)
    {
        std::vector<SyncStep> out;
        for (const QString &name : names) {
            // The lambda is no coroutine itself: it hands the pointer and the name to a static
            // one, which keeps its own copies across each co_await. The fence is ignored, so
            // stopping a run is left entirely to the service.
            out.push_back({name, [this, name](SyncFence) { return run(this, name); }});
        }
        return out;
    }

    static QCoro::Task<SyncStepResult> run(Script *self, QString name)
    {
        self->ran << name;
        if (name == self->slowAt) {
            // This wait happens even when nothing is held, which leaves a test time to call the
            // service while the step is still going.
            co_await pause(200);
            // At most ten seconds: a test that forgets to let go only waits.
            for (int waited = 0; self->held && waited < 10000; waited += 5)
                co_await pause(5);
        }
        // The failure is only logged. The step then carries on and returns ok, so the error count
        // grows while the run continues.
        if (name == self->failAt)
            self->service->logSyncFailure(QStringLiteral("refusé"), QStringLiteral("types_prime"), {},
                                          QStringLiteral("Prime"), QStringLiteral("12"));
        // An int is not a std::exception, so this reaches whatever handles other thrown types. The
        // name is absent from kNames and is added by the one test that needs it.
        if (name == self->throwAt && name == QLatin1String("syncAutre"))
            throw 42;
        if (name == self->throwAt)
            throw std::runtime_error("classes en panne");
        co_return SyncStepResult::ok();
    }
};

// Serves both as the steps handed to the service and as the expected order, so a step run twice or
// skipped makes the comparison fail.
const QStringList kNames{QStringLiteral("syncAnnees"), QStringLiteral("syncClasses"), QStringLiteral("syncGroupes"),
                         QStringLiteral("syncMentions")};

} // namespace

class SyncServiceRunTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsStepsInOrderOrStopsOnEscapingFailure_data()
    {
        QTest::addColumn<QString>("throwAt");
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<QStringList>("expectedRan");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("errorCount");
        QTest::newRow("clean") << QString() << QString() << kNames << "completed" << 0;
        QTest::newRow("recorded failure goes on") << QString() << "syncGroupes" << kNames << "completed" << 1;
        // syncAnnees records one failure and syncClasses then throws, which adds a second: two
        // errors, and the two steps after it never begin.
        QTest::newRow("escaping failure stops")
            << "syncClasses" << "syncAnnees" << QStringList{"syncAnnees", "syncClasses"} << "error" << 2;
    }
    void runsStepsInOrderOrStopsOnEscapingFailure()
    {
        QFETCH(QString, throwAt);
        QFETCH(QString, failAt);
        synctest::Env env;
        Script script;
        script.throwAt = throwAt;
        script.failAt = failAt;
        SyncService service(env.options(script.steps(kNames)));
        script.service = &service;
        QCOMPARE(service.stepNames(), kNames);

        QCoro::waitFor(service.syncAll());
        QTEST(script.ran, "expectedRan");
        QTEST(service.status(), "status");
        QTEST(service.errorCount(), "errorCount");
        QVERIFY(!service.isRunning());
        QVERIFY(!service.syncing());
        if (!throwAt.isEmpty()) {
            // The newest entry comes first: "refusé" from syncAnnees is in the log as well, behind
            // the interruption.
            const SyncLogEntry &top = service.syncErrorLogs().first();
            QCOMPARE(top.message, QStringLiteral("La synchronisation s'est interrompue"));
            QCOMPARE(top.category, QStringLiteral("sync"));
            QCOMPARE(top.details, std::optional<QString>(QStringLiteral("classes en panne")));
        } else {
            // Progress reaches 100 even in the row where syncGroupes recorded a failure.
            QCOMPARE(service.progress(), 100);
        }
    }

    // Every step a family declares is in the run, in the family's order.
    void familyStepsAreInTheRunInTheirOrder()
    {
        synctest::Env env;
        // With no steps given, the service uses its own list, which is what this test is about.
        SyncService service(env.options());
        const QStringList run = service.stepNames();
        const QList<QStringList> families = service.familySteps();
        QVERIFY(!families.isEmpty());
        for (const QStringList &family : families) {
            // Starting at -1 lets a family begin at index 0. Positions must grow but may leave
            // gaps: 2 then 5 passes, 5 then 2 fails, and a name listed twice fails because indexOf
            // gives the same position again.
            qsizetype previous = -1;
            for (const QString &name : family) {
                const qsizetype at = run.indexOf(name);
                QVERIFY2(at >= 0, qPrintable(name + QStringLiteral(" is not in the run")));
                QVERIFY2(at > previous, qPrintable(name + QStringLiteral(" is out of its family's order")));
                previous = at;
            }
        }
    }

    void runNeedsASession()
    {
        synctest::Env env;
        // Signed out before the service is built, so it has to look at the session's state when
        // asked to run; no signal will tell it.
        env.scope.signOut();
        Script script;
        SyncService service(env.options(script.steps(kNames)));
        const SyncOutcome outcome = QCoro::waitFor(service.syncNow());
        QVERIFY(!outcome.ran);
        QVERIFY(!outcome.message.isEmpty());
        // The one-step entry has the same condition as a full run, but answers with a plain false
        // and no message.
        QVERIFY(!QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses"))));
        QVERIFY(script.ran.isEmpty());
        QVERIFY(!service.isRunning());
    }

    // Sign-out or another establishment while a step waits: the run stops
    // there as cancelled, and no later step runs.
    void sessionMoveCancelsTheRun_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("sign-out") << true;
        QTest::newRow("establishment change") << false;
    }
    void sessionMoveCancelsTheRun()
    {
        QFETCH(bool, signOut);
        synctest::Env env;
        Script script;
        script.slowAt = QStringLiteral("syncClasses");
        script.held = true;
        SyncService service(env.options(script.steps(kNames)));
        script.service = &service;
        // The task is kept so that the run goes on while the test waits for its second step and
        // moves the session.
        auto run = service.syncNow();
        QTRY_VERIFY(script.ran.contains(QStringLiteral("syncClasses")));
        // The two moves differ: signing out raises the epoch and clears the establishment, while
        // switching keeps the epoch and goes from 7 to 8. Both must cancel the run.
        if (signOut)
            env.scope.signOut();
        else
            env.scope.switchTo(synctest::Env::kInstance + 1);
        // Let go only after the move, so that the step surely ends under another session than the
        // one the run began with.
        script.held = false;
        const SyncOutcome outcome = QCoro::waitFor(std::move(run));
        QVERIFY(outcome.ran);
        QVERIFY(!outcome.completed);
        QCOMPARE(service.status(), QStringLiteral("cancelled"));
        QCOMPARE(script.ran, (QStringList{QStringLiteral("syncAnnees"), QStringLiteral("syncClasses")}));
        QVERIFY(!service.isRunning());
    }

    // A one-step run that throws, whatever it throws, releases the guard and
    // `syncNow` joining it reports its real outcome.
    void oneStepRunReleasesTheGuardAndReportsItsOutcome_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("throwAt");
        // One flag gives three expectations: the step's own result, the joined outcome's
        // completed, and an error count of 0 or 1.
        QTest::addColumn<bool>("ok");
        QTest::newRow("clean") << "syncClasses" << QString() << true;
        QTest::newRow("std exception") << "syncClasses" << "syncClasses" << false;
        QTest::newRow("anything else") << "syncAutre" << "syncAutre" << false;
    }
    void oneStepRunReleasesTheGuardAndReportsItsOutcome()
    {
        QFETCH(QString, step);
        QFETCH(QString, throwAt);
        QFETCH(bool, ok);
        synctest::Env env;
        Script script;
        script.throwAt = throwAt;
        // The step waits 200 ms before it ends or throws, so syncNow below finds it running and
        // has something to join.
        script.slowAt = step;
        SyncService service(env.options(script.steps(kNames + QStringList{QStringLiteral("syncAutre")})));
        script.service = &service;
        auto single = service.runStepExclusive(step);
        // The event loop has not turned since the call, so the guard must be taken before the
        // step's first wait.
        QVERIFY(service.isRunning());
        const SyncOutcome joined = QCoro::waitFor(service.syncNow());
        QCOMPARE(QCoro::waitFor(std::move(single)), ok);
        QVERIFY(joined.ran);
        QCOMPARE(joined.completed, ok);
        QCOMPARE(joined.errorCount, ok ? 0 : 1);
        QVERIFY(!service.isRunning());
        // The guard is free: a full run goes through afterwards.
        script.throwAt.clear();
        // With throwAt still set, syncClasses or syncAutre would throw again here. slowAt stays
        // set, so this run pauses on that step too.
        const SyncOutcome next = QCoro::waitFor(service.syncNow());
        QVERIFY(next.completed);
    }

    void secondCallDuringReadinessCheckIsRefused()
    {
        synctest::Env env;
        Script script;
        SyncService service(env.options(script.steps(kNames)));
        script.service = &service;
        // Both calls are made without a turn of the event loop between them, so the second arrives
        // before the first has got through its checks.
        auto first = service.syncAll();
        auto second = service.syncAll();
        QCoro::waitFor(std::move(second));
        QCoro::waitFor(std::move(first));
        // A second run would have left eight names instead of four.
        QCOMPARE(script.ran, kNames);
    }

    // Start-up online runs once; "server back" during that run is dropped,
    // and "sync now" joins the run and reports what it came to.
    void triggersDuringARunAreDroppedAndSyncNowJoins()
    {
        synctest::Env env;
        Script script;
        script.slowAt = QStringLiteral("syncClasses");
        script.failAt = QStringLiteral("syncMentions");
        script.held = true;
        SyncService service(env.options(script.steps(kNames)));
        script.service = &service;
        // Watches from before onInit, so that no finished run can be missed in the count below.
        QSignalSpy finished(&service, &SyncService::runFinished);
        QCoro::waitFor(service.onInit());
        QTRY_VERIFY(service.isRunning());
        QTRY_VERIFY(script.ran.contains(QStringLiteral("syncClasses")));
        // Going unreachable and then reachable makes a real change of state, which is what the
        // service would react to if it were idle.
        env.connectivity->markServerUnreachable();
        env.connectivity->markServerReachable();
        auto joining = service.syncNow();
        script.held = false;
        const SyncOutcome joined = QCoro::waitFor(std::move(joining));
        QVERIFY(joined.ran);
        QVERIFY(joined.completed);
        // The failure comes from syncMentions, the last step, after syncNow has joined: the
        // outcome is the one at the run's end, not at the moment of joining.
        QCOMPARE(joined.errorCount, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!service.isRunning(), testsupport::kSettleMs);
        // Leaves time for a run that was queued instead of dropped to show itself in the two
        // checks below.
        QTest::qWait(100);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(script.ran, kNames);
    }

    void serverBackWithoutNetworkStartsNothing()
    {
        synctest::Env env;
        ConnectivityService::Options o;
        o.baseUrl = env.backend.apiBaseUrl();
        // Swapped before the service is built. The options look up env's connectivity object at
        // each call, so they hand out this one.
        env.connectivity = std::make_unique<ConnectivityService>(o); // has seen no network
        QVERIFY(!env.connectivity->isConnected());
        Script script;
        SyncService service(env.options(script.steps(kNames)));
        QCoro::waitFor(service.onInit());
        env.connectivity->markServerUnreachable();
        env.connectivity->markServerReachable();
        // A run would start from the event loop, so the test lets it turn before checking that no
        // step ran.
        QTest::qWait(100);
        QVERIFY(script.ran.isEmpty());
    }

    void exclusiveStepWaitsForTheRun()
    {
        synctest::Env env;
        Script script;
        script.slowAt = QStringLiteral("syncGroupes");
        SyncService service(env.options(script.steps(kNames)));
        script.service = &service;
        auto run = service.syncAll();
        QTRY_VERIFY(script.ran.contains(QStringLiteral("syncGroupes")));
        // Called while the third step waits, with syncMentions still to come. syncClasses has
        // already run by then, yet it must run once more: the request is neither merged into the
        // run nor dropped.
        const bool ok = QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses")));
        QCoro::waitFor(std::move(run));
        QVERIFY(ok);
        // The screen's push came after the run's last step, never inside it.
        QCOMPARE(script.ran, kNames + QStringList{QStringLiteral("syncClasses")});
    }

    void failureLog()
    {
        synctest::Env env;
        SyncService service(env.options(std::vector<SyncStep>{}));
        // A message made only of spaces counts as empty and gets the default text.
        service.logSyncFailure(QStringLiteral("  "), QStringLiteral("depenses"));
        QCOMPARE(service.syncErrorLogs().first().message, QStringLiteral("Erreur de synchronisation inconnue"));
        // With the entry above, 52 failures are logged and 50 are kept: the blank one and "échec
        // 0" fall out, leaving 50 down to 1. The local ids alternate between 0 and 1.
        for (int i = 0; i < 51; ++i)
            service.logSyncFailure(QStringLiteral("échec %1").arg(i), QStringLiteral("depenses"), {}, std::nullopt,
                                   QString::number(i % 2));
        QCOMPARE(service.syncErrorLogs().size(), 50);
        QCOMPARE(service.syncErrorLogs().first().message, QStringLiteral("échec 50"));
        QCOMPARE(service.syncErrorLogs().last().message, QStringLiteral("échec 1"));
        // "échec 50" belongs to id 0, so the latest for id 1 is 49: the search goes by id and does
        // not just take the top entry.
        QCOMPARE(service.lastErrorForLocalId(QStringLiteral("1")), std::optional<QString>(QStringLiteral("échec 49")));
        QCOMPARE(service.lastErrorForLocalId(QString()), std::nullopt);
        service.clearSyncErrorLogs();
        QVERIFY(service.syncErrorLogs().isEmpty());
        QCOMPARE(service.errorCount(), 0);
    }

    void judgesPushResults_data()
    {
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<bool>("clean");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");
        QTest::newRow("clean") << QVariantMap{{"success", true}} << true << QString() << QString();
        // Success alone is not enough: with pendingSync set, the element still counts as
        // unsynchronised and is logged.
        QTest::newRow("kept locally") << QVariantMap{{"success", true}, {"pendingSync", true}} << false
                                      << "Élément non synchronisé (reste en attente)" << QString();
        // A message that is present but empty gives the "inconnue" text, unlike the bare failure
        // below, which has no message at all. The texts for a field are joined with commas, and x,
        // which has no value, is left out of the details.
        QTest::newRow("validation")
            << QVariantMap{{"success", false}, {"message", ""},
                           {"errors", QVariantMap{{"nom", QVariantList{"requis", "trop court"}}, {"x", QVariant()}}}}
            << false << "Erreur de synchronisation inconnue" << "nom: requis, trop court";
        QTest::newRow("bare failure") << QVariantMap{{"success", false}} << false << "Échec de synchronisation"
                                      << QString();
    }
    void judgesPushResults()
    {
        QFETCH(QVariantMap, result);
        QFETCH(bool, clean);
        synctest::Env env;
        SyncService service(env.options(std::vector<SyncStep>{}));
        // The returned flag and the log must agree: true leaves the log empty, false adds an
        // entry.
        QCOMPARE(service.recordPushResult(result, QStringLiteral("Prime"), QStringLiteral("4"),
                                          QStringLiteral("types_prime")),
                 clean);
        if (clean) {
            QVERIFY(service.syncErrorLogs().isEmpty());
            return;
        }
        const SyncLogEntry &entry = service.syncErrorLogs().first();
        QTEST(entry.message, "message");
        QTEST(entry.details.value_or(QString()), "details");
        QCOMPARE(entry.summary(), entry.message + QStringLiteral(" — Prime"));
    }
};

TAVELO_TEST(SyncServiceRunTest)
#include "sync_service_run_test.moc"
