#include "tests/services/sync/sync_test_support.h"
#include "tests/support/kill_push_run.h"
#include "tests/support/school_backend.h"
#include "tests/support/test_registry.h"

#include <QRandomGenerator>

using namespace app;

namespace {

quint32 killSeed()
{
    bool ok = false;
    const quint32 given = qEnvironmentVariable("TAVELO_KILL_SEED").toUInt(&ok);
    return ok ? given : QRandomGenerator::system()->generate();
}

} // namespace

// A push killed with SIGKILL at random moments and restarted each time, as a
// machine losing power or a user ending the program would: at the end every
// class is on the back end once and in the local table once, all synced,
// whether the back end keeps the client's key of a creation or not.
class SyncKillPushTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedPushLeavesEveryRowOnceOnBothSides_data()
    {
        QTest::addColumn<bool>("keepsClientKey");
        QTest::newRow("back end keeps client_uuid") << true;
        QTest::newRow("back end ignores client_uuid") << false;
    }
    void killedPushLeavesEveryRowOnceOnBothSides()
    {
        QFETCH(bool, keepsClientKey);
        testsupport::KillPushRun run;
        run.seed = killSeed();
        qInfo().noquote() << QStringLiteral("kill test seed: %1 (TAVELO_KILL_SEED repeats it)").arg(run.seed);

        synctest::Env env;
        testsupport::SchoolBackend school(env.backend, synctest::Env::kInstance, 3);
        school.install();
        if (!keepsClientKey)
            school.ignoreClientKeys();
        run.childProgram = QStringLiteral(TAVELO_KILL_PUSH_CHILD);
        run.databasePath = env.dir.filePath(QStringLiteral("tavelo.db"));
        run.instanceId = synctest::Env::kInstance;
        testsupport::seedPendingClasses(*env.db, run);

        const testsupport::KillPushFigures figures = testsupport::runKillPush(run, env.backend, school, *env.db);
        for (const QString &line : figures.rounds)
            qInfo().noquote() << line;
        QVERIFY2(figures.failure.isEmpty(), qPrintable(figures.failure));
        QCOMPARE(figures.killed, run.kills);
        // The first run after the last kill empties the queue.
        QCOMPARE(figures.finalRuns, 1);

        QCOMPARE(figures.missingOnServer, 0);
        QCOMPARE(figures.duplicatedOnServer, 0);
        // Each class carries its key where the back end keeps it.
        QCOMPARE(figures.withoutKeyOnServer, keepsClientKey ? 0 : run.rows);
        QCOMPARE(figures.distinctKeysOnServer, keepsClientKey ? run.rows : 0);
        QCOMPARE(figures.missingLocally, 0);
        QCOMPARE(figures.duplicatedLocally, 0);
        QCOMPARE(figures.unsettledLocally, 0);
    }
};

TAVELO_TEST(SyncKillPushTest)
#include "sync_kill_push_test.moc"
