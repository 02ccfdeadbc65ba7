// The automatic runs come back by themselves (after a failure, when the
// back end answers again, after a sign-in) and a run tells what it came to:
// a real database file, the fake back end, and wake-ups fired by hand in
// place of the real waits.
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/school_backend.h"
#include "tests/support/test_registry.h"

#include "app/services/sync/pending_sync_service.h"
#include "app/services/sync/sync_schedule.h"

#include <QSignalSpy>

using namespace app;
using namespace std::chrono_literals;

namespace {

// A wake-up that only fires when the test says so.
class ManualWakeUp : public SyncWakeUp {
public:
    using SyncWakeUp::SyncWakeUp;
    void start(std::chrono::milliseconds wait) override
    {
        m_wait = wait;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    std::chrono::milliseconds wait() const override { return m_wait; }
    void fire()
    {
        QVERIFY(m_active);
        m_active = false;
        Q_EMIT fired();
    }

private:
    std::chrono::milliseconds m_wait{0};
    bool m_active = false;
};

ManualWakeUp *manual(SyncWakeUp *wakeUp)
{
    return static_cast<ManualWakeUp *>(wakeUp);
}

// A bank written here while the back end could not be reached.
void pendingBank(SqliteConnection &db, qint64 id, const QString &name)
{
    db.execute(QStringLiteral("INSERT INTO banques (id, code_banque, nom_banque, statut, instance_id, is_deleted, "
                              "created_at, updated_at, sync_status) VALUES (?, 'LOC', ?, 'actif', ?, 0, "
                              "'2026-12-01T09:15:00', '2026-12-01T09:15:00', 'pending')"),
               {id, name, synctest::Env::kInstance});
}

QString bankStatus(SqliteConnection &db, const QString &name)
{
    return db.queryValue(QStringLiteral("SELECT sync_status FROM banques WHERE nom_banque = ?"), {name}).toString();
}

struct World {
    synctest::Env env;
    testsupport::SchoolBackend school{env.backend, synctest::Env::kInstance, 3};
    std::unique_ptr<SyncService> service;

    World()
    {
        school.install();
        SyncService::Options o = env.options();
        o.wakeUp = [](QObject *parent) -> SyncWakeUp * { return new ManualWakeUp(parent); };
        service = std::make_unique<SyncService>(std::move(o));
    }
    ManualWakeUp *runWake() const { return manual(service->runWakeUp()); }
    ManualWakeUp *probeWake() const { return manual(service->probeWakeUp()); }
    // Starts the automatic runs and waits for the first one to end.
    void start()
    {
        QSignalSpy finished(service.get(), &SyncService::runFinished);
        QCoro::waitFor(service->onInit());
        QVERIFY(finished.count() > 0 || finished.wait(20000));
    }
};

} // namespace

class SyncResumeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void waitsGrowAfterFailuresAndStartAgainAfterASuccess()
    {
        SyncSchedule schedule;
        QList<std::chrono::milliseconds> waits;
        for (bool ok : {false, false, false, false, false, true, false})
            waits << schedule.afterRun(ok);
        QCOMPARE(waits, (QList<std::chrono::milliseconds>{5s, 15s, 60s, 300s, 300s, 300s, 5s}));
        QList<std::chrono::milliseconds> probes;
        for (int i = 0; i < 4; ++i)
            probes << schedule.nextProbe();
        schedule.resetProbes();
        probes << schedule.nextProbe();
        QCOMPARE(probes, (QList<std::chrono::milliseconds>{15s, 30s, 60s, 60s, 15s}));
    }

    // Writes made while the back end is stopped go out at the first retry,
    // with no button pressed: the failed run armed the next one at 5 s.
    void writesOfflineGoOutAtTheFirstRetry()
    {
        World w;
        w.env.backend.setDown(true);
        pendingBank(*w.env.db, -21, QStringLiteral("Banque hors ligne"));
        w.start();
        QVERIFY(!w.service->lastOutcome().succeeded());
        QCOMPARE(w.service->lastOutcome().reason, SyncStopReason::NoNetwork);
        // The stopped back end took the connection and dropped it: the
        // creation's answer is unknown, so it stays in flight, still waiting.
        QCOMPARE(bankStatus(*w.env.db, QStringLiteral("Banque hors ligne")), QStringLiteral("syncing"));
        QVERIFY(w.runWake()->isActive());
        QCOMPARE(w.runWake()->wait(), 5s);
        // The back end is marked unreachable: the probe looks for it.
        QVERIFY(w.probeWake()->isActive());
        QCOMPARE(w.probeWake()->wait(), 15s);

        w.env.backend.setDown(false);
        QSignalSpy finished(w.service.get(), &SyncService::runFinished);
        w.runWake()->fire();
        QVERIFY(finished.wait(20000));
        QCOMPARE(bankStatus(*w.env.db, QStringLiteral("Banque hors ligne")), QStringLiteral("synced"));
        QVERIFY(w.service->lastOutcome().succeeded());
        QCOMPARE(w.service->lastOutcome().sent, 1);
        QCOMPARE(w.service->lastOutcome().pending, 0);
        // Back to the period once a run went well.
        QCOMPARE(w.runWake()->wait(), 300s);
    }

    // A run that failed on the network is followed by another, at growing
    // waits; the probe finds the back end back before the next retry and
    // a run starts at once.
    void failedRunsAreFollowedAndTheProbeBringsTheRunBack()
    {
        World w;
        w.env.backend.setDown(true);
        pendingBank(*w.env.db, -22, QStringLiteral("Banque sondée"));
        w.start();
        QCOMPARE(w.runWake()->wait(), 5s);
        QSignalSpy finished(w.service.get(), &SyncService::runFinished);
        w.runWake()->fire();
        QVERIFY(finished.wait(20000));
        QVERIFY(!w.service->lastOutcome().succeeded());
        QCOMPARE(w.runWake()->wait(), 15s);

        // A probe that finds nothing waits longer.
        w.probeWake()->fire();
        QTRY_VERIFY_WITH_TIMEOUT(w.probeWake()->isActive(), 10000);
        QCOMPARE(w.probeWake()->wait(), 30s);

        w.env.backend.setDown(false);
        finished.clear();
        w.probeWake()->fire();
        QVERIFY(finished.wait(20000));
        QCOMPARE(bankStatus(*w.env.db, QStringLiteral("Banque sondée")), QStringLiteral("synced"));
        QVERIFY(!w.probeWake()->isActive());
        QCOMPARE(w.runWake()->wait(), 300s);
    }

    // A sign-in starts a run; a change of establishment during a run
    // cancels it and a run for the new establishment follows.
    void signInAndEstablishmentChangeStartARun()
    {
        World w;
        w.env.scope.signOut();
        QCoro::waitFor(w.service->onInit());
        QVERIFY(!w.service->isRunning());
        QSignalSpy finished(w.service.get(), &SyncService::runFinished);
        pendingBank(*w.env.db, -23, QStringLiteral("Banque après connexion"));
        w.env.scope.signIn(synctest::Env::kInstance);
        QVERIFY(finished.wait(20000));
        QVERIFY(w.service->lastOutcome().ran);
        QCOMPARE(bankStatus(*w.env.db, QStringLiteral("Banque après connexion")), QStringLiteral("synced"));

        // The banks listing waits; the establishment moves meanwhile.
        finished.clear();
        bool moved = false;
        w.env.backend.on(QStringLiteral("GET"), QStringLiteral("/banques"), [&](const testsupport::RecordedRequest &) {
            if (!moved) {
                moved = true;
                w.env.scope.switchTo(synctest::Env::kInstance + 1);
            }
            return testsupport::ScriptedAnswer::json(
                200, testsupport::Envelope().success(true).data(QJsonArray()).pagination(1, 50, 0));
        });
        w.runWake()->fire();
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 2, 30000);
        QVERIFY(moved);
        QCOMPARE(finished.count(), 2);
        QVERIFY(w.service->lastOutcome().ran);
        QVERIFY(w.service->lastOutcome().completed);
    }

    // What a run came to, as the pending-changes screen says it: the text
    // and the tone of each kind of run.
    void runResults_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("refused");
        QTest::newRow("all sent") << "201" << "Toutes les données ont été synchronisées." << "success" << 2 << 0;
        QTest::newRow("some refused") << "422" << "1 élément(s) refusé(s) par le serveur." << "error" << 1 << 1;
        QTest::newRow("no network")
            << "drop"
            << "2 élément(s) restent en attente. Serveur injoignable : les modifications partiront dès le retour de la connexion."
            << "warning" << 0 << 0;
        QTest::newRow("back end 500")
            << "500"
            << "2 élément(s) restent en attente. Le serveur a rencontré une erreur : un nouvel essai se fera automatiquement."
            << "warning" << 0 << 0;
        QTest::newRow("session ended")
            << "401"
            << "2 élément(s) restent en attente. Session expirée : reconnectez-vous pour envoyer les modifications."
            << "warning" << 0 << 0;
    }
    void runResults()
    {
        QFETCH(QString, answer);
        World w;
        pendingBank(*w.env.db, -31, QStringLiteral("Banque envoyée"));
        pendingBank(*w.env.db, -32, QStringLiteral("Banque refusée"));
        int posts = 0;
        w.env.backend.on(QStringLiteral("POST"), QStringLiteral("/banques"), [&](const testsupport::RecordedRequest &r) {
            ++posts;
            const QJsonObject sent = r.json().toObject();
            const bool first = r.body.contains("Banque envoy");
            // Only the refusal case sends one of the two through.
            const QString kind = answer == QLatin1String("422") && first ? QStringLiteral("201") : answer;
            testsupport::ScriptedAnswer a;
            if (kind == QLatin1String("drop")) {
                a.dropConnection = true;
                return a;
            }
            if (kind == QLatin1String("201")) {
                QJsonObject row = sent;
                row.insert(QStringLiteral("id"), 700 + posts);
                row.insert(QStringLiteral("instance_id"), synctest::Env::kInstance);
                return testsupport::ScriptedAnswer::json(201, testsupport::Envelope().success(true).data(row));
            }
            const int status = kind.toInt();
            return testsupport::ScriptedAnswer::json(
                status, testsupport::Envelope().success(false).message(QStringLiteral("Refus %1").arg(status)));
        });

        PendingSyncService::Options o;
        o.database = w.env.owner.get();
        SyncService *sync = w.service.get();
        o.syncService = [sync]() { return sync; };
        ConnectivityService *connectivity = w.env.connectivity.get();
        o.connectivity = [connectivity]() { return connectivity; };
        o.session = []() { return static_cast<JwtApiService *>(nullptr); };
        PendingSyncService pending(o);
        const QVariantMap result = QCoro::waitFor(pending.syncNow());
        QTEST(result.value(QStringLiteral("tone")).toString(), "tone");
        QTEST(result.value(QStringLiteral("sent")).toInt(), "sent");
        QTEST(result.value(QStringLiteral("refused")).toInt(), "refused");
        // Green only when nothing is left.
        QCOMPARE(result.value(QStringLiteral("success")).toBool(), answer == QLatin1String("201"));
        QTEST(result.value(QStringLiteral("message")).toString().section(QStringLiteral(" erreur(s). "), -1), "message");
        // Every row still listed says why it is there.
        for (const PendingSyncGroup &group : pending.groups())
            for (const PendingSyncItem &item : group.items)
                QVERIFY2(!item.reason.isEmpty(), qPrintable(item.title));
    }
};

TAVELO_TEST(SyncResumeTest)
#include "sync_resume_test.moc"
