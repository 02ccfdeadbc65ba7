#include "tests/services/sync/sync_test_support.h"
#include "tests/support/school_backend.h"
#include "tests/support/test_registry.h"

#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

using namespace app;

namespace {

constexpr int kRows = 2000;
constexpr int kKills = 10;
const QString kPrefix = QStringLiteral("Classe tuée ");

// 2,000 classes written offline; half already carry their key, as a class
// created by this version does, half have none, as rows from before.
void seedPendingClasses(SqliteConnection &db)
{
    db.exec(QStringLiteral("BEGIN"));
    for (int i = 1; i <= kRows; ++i) {
        const QVariant key = i % 2 == 0 ? QVariant(QStringLiteral("seed-%1").arg(i)) : QVariant();
        db.execute(QStringLiteral("INSERT INTO classes (id, nom, cycle, instance_id, is_deleted, created_at, updated_at, "
                                  "sync_status, client_uuid) VALUES (?, ?, 'Primaire', ?, 0, ?, ?, 'pending', ?)"),
                   {-i, kPrefix + QString::number(i), synctest::Env::kInstance,
                    QStringLiteral("2026-12-01T09:15:00.250000"), QStringLiteral("2026-12-01T09:15:00.250000"), key});
    }
    db.exec(QStringLiteral("COMMIT"));
}

quint32 killSeed()
{
    bool ok = false;
    const quint32 given = qEnvironmentVariable("TAVELO_KILL_SEED").toUInt(&ok);
    return ok ? given : QRandomGenerator::system()->generate();
}

} // namespace

// A push killed with SIGKILL at random moments and restarted each time, as a
// machine losing power or a user ending the program would: at the end every
// class is on the back end once and in the local table once, all synced.
class SyncKillPushTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedPushLeavesEveryRowOnceOnBothSides()
    {
        const quint32 seed = killSeed();
        qInfo().noquote() << QStringLiteral("kill test seed: %1 (TAVELO_KILL_SEED repeats it)").arg(seed);
        QRandomGenerator random(seed);

        synctest::Env env;
        testsupport::SchoolBackend school(env.backend, synctest::Env::kInstance, 3);
        school.install();
        seedPendingClasses(*env.db);
        const int serverBefore = school.rowCount(QStringLiteral("/classes"));

        QProcess child;
        child.setProgram(QStringLiteral(TAVELO_KILL_PUSH_CHILD));
        child.setArguments({env.dir.filePath(QStringLiteral("tavelo.db")), env.backend.apiBaseUrl(),
                            QString::number(synctest::Env::kInstance)});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);

        // Each round kills the child at a random point of its push: on the
        // arrival of a random one of the next creations, either at once (the
        // back end stores it, its answer never arrives) or a random few
        // milliseconds later (anywhere in the exchange).
        int creationsThisRound = 0;
        int killAt = -1;
        bool killInHandler = false;
        QObject::connect(&env.backend, &testsupport::FakeBackend::requestReceived, &child,
                         [&](const testsupport::RecordedRequest &r) {
                             if (r.method != QLatin1String("POST") || r.route != QLatin1String("/classes"))
                                 return;
                             if (++creationsThisRound != killAt)
                                 return;
                             if (killInHandler)
                                 child.kill();
                             else
                                 QTimer::singleShot(int(random.bounded(1, 15)), &child, [&child] { child.kill(); });
                         });

        int killed = 0;
        for (int round = 0; round <= kKills; ++round) {
            const bool last = round == kKills;
            const int created = school.rowCount(QStringLiteral("/classes")) - serverBefore;
            const int remaining = kRows - created;
            creationsThisRound = 0;
            // Spread over the rows left, leaving enough of them that every
            // kill lands inside a push.
            const int span = qMin(2 * remaining / (kKills - round + 2), remaining - 50);
            killAt = last ? -1 : 1 + int(random.bounded(qMax(1, span)));
            killInHandler = random.bounded(2) == 0;
            child.start();
            QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
            QVERIFY2(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 120000),
                     "the pusher did not finish");
            if (last) {
                QCOMPARE(child.exitStatus(), QProcess::NormalExit);
                QCOMPARE(child.exitCode(), 0);
            } else {
                QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                         qPrintable(QStringLiteral("round %1: the push ended before its kill at creation %2")
                                        .arg(round)
                                        .arg(killAt)));
                ++killed;
                qInfo().noquote() << QStringLiteral("round %1: killed at creation %2 of %3 (%4)")
                                         .arg(round)
                                         .arg(killAt)
                                         .arg(remaining)
                                         .arg(killInHandler ? QStringLiteral("answer lost") : QStringLiteral("later"));
            }
        }
        QCOMPARE(killed, kKills);

        // On the back end: every class once, each key once.
        QHash<QString, int> onServer;
        QHash<QString, int> keys;
        for (const QJsonValue &value : school.rows(QStringLiteral("/classes"))) {
            const QJsonObject row = value.toObject();
            const QString nom = row.value(QStringLiteral("nom")).toString();
            if (!nom.startsWith(kPrefix))
                continue;
            onServer[nom] += 1;
            keys[row.value(QStringLiteral("client_uuid")).toString()] += 1;
        }
        QCOMPARE(onServer.size(), kRows);
        for (auto it = onServer.cbegin(); it != onServer.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("%1 is %2 times on the back end").arg(it.key()).arg(it.value())));
        QCOMPARE(keys.size(), kRows);
        QVERIFY(!keys.contains(QString()));

        // Locally: every class once, under the back end's id, synced.
        const auto local = env.db->query(QStringLiteral("SELECT nom, COUNT(*) AS n, MIN(id) AS low, "
                                                        "MAX(sync_status != 'synced') AS unsynced, MAX(is_deleted) AS gone "
                                                        "FROM classes WHERE nom LIKE ? GROUP BY nom"),
                                         {kPrefix + QLatin1Char('%')});
        QCOMPARE(local.size(), kRows);
        for (const QVariantMap &row : local) {
            const QString nom = row.value(QStringLiteral("nom")).toString();
            QVERIFY2(row.value(QStringLiteral("n")).toInt() == 1, qPrintable(nom + QStringLiteral(" is there twice")));
            QVERIFY2(row.value(QStringLiteral("low")).toLongLong() > 0, qPrintable(nom));
            QVERIFY2(row.value(QStringLiteral("unsynced")).toInt() == 0, qPrintable(nom));
            QVERIFY2(row.value(QStringLiteral("gone")).toInt() == 0, qPrintable(nom));
        }
    }
};

TAVELO_TEST(SyncKillPushTest)
#include "sync_kill_push_test.moc"
