#pragma once

// The kill run of the synchronisation, shared by SyncKillPushTest and
// bench/sync_kill_bench: classes written offline, a pusher
// (tavelo_kill_push_child) killed with SIGKILL at random moments of its push
// and started again each time, then until nothing waits any more; then each
// class is counted on the back end and in the local table.

#include "app/database/sqlite/sqlite_connection.h"
#include "tests/support/fake_backend.h"
#include "tests/support/school_backend.h"

#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace testsupport {

struct KillPushRun {
    QString childProgram;
    QString databasePath;
    qint64 instanceId = 0;
    int rows = 2000;
    int kills = 10;
    quint32 seed = 0;
    QString prefix = QStringLiteral("Classe tuée ");
    // Runs allowed after the last kill before the queue must be empty.
    int finalRuns = 3;
    int roundTimeoutMs = 300000;
};

struct KillPushFigures {
    int killed = 0;
    int finalRuns = 0;
    // Empty when every round went as planned.
    QString failure;
    QStringList rounds;
    int missingOnServer = 0;
    int duplicatedOnServer = 0;
    int withoutKeyOnServer = 0;
    int distinctKeysOnServer = 0;
    int missingLocally = 0;
    int duplicatedLocally = 0;
    // Local rows still waiting, deleted, or under a temporary id.
    int unsettledLocally = 0;
};

// `rows` classes written offline; half already carry their key, as a class
// created by this version does, half have none, as rows from before.
inline void seedPendingClasses(app::SqliteConnection &db, const KillPushRun &run)
{
    db.exec(QStringLiteral("BEGIN"));
    for (int i = 1; i <= run.rows; ++i) {
        const QVariant key = i % 2 == 0 ? QVariant(QStringLiteral("seed-%1").arg(i)) : QVariant();
        db.execute(QStringLiteral("INSERT INTO classes (id, nom, cycle, instance_id, is_deleted, created_at, updated_at, "
                                  "sync_status, client_uuid) VALUES (?, ?, 'Primaire', ?, 0, ?, ?, 'pending', ?)"),
                   {-i, run.prefix + QString::number(i), run.instanceId,
                    QStringLiteral("2026-12-01T09:15:00.250000"), QStringLiteral("2026-12-01T09:15:00.250000"), key});
    }
    db.exec(QStringLiteral("COMMIT"));
}

// Each round kills the child at a random point of its push: on the arrival
// of a random one of the next creations, either at once (the back end stores
// it, its answer never arrives) or a random few milliseconds later
// (anywhere in the exchange).
inline KillPushFigures runKillPush(const KillPushRun &run, FakeBackend &backend, SchoolBackend &school,
                                   app::SqliteConnection &db)
{
    KillPushFigures figures;
    QRandomGenerator random(run.seed);
    const QString route = QStringLiteral("/classes");
    const auto ours = [&](const QJsonObject &row) {
        return row.value(QStringLiteral("nom")).toString().startsWith(run.prefix);
    };
    const auto createdSoFar = [&] {
        int n = 0;
        for (const QJsonValue &value : school.rows(route))
            n += ours(value.toObject()) ? 1 : 0;
        return n;
    };

    QProcess child;
    child.setProgram(run.childProgram);
    child.setArguments({run.databasePath, backend.apiBaseUrl(), QString::number(run.instanceId)});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setStandardOutputFile(QProcess::nullDevice());

    int creationsThisRound = 0;
    int killAt = -1;
    bool killInHandler = false;
    QObject::connect(&backend, &FakeBackend::requestReceived, &child, [&](const RecordedRequest &r) {
        if (r.method != QLatin1String("POST") || r.route != route)
            return;
        if (++creationsThisRound != killAt)
            return;
        if (killInHandler)
            child.kill();
        else
            QTimer::singleShot(int(random.bounded(1, 15)), &child, [&child] { child.kill(); });
    });
    const auto runOnce = [&]() -> bool {
        child.start();
        if (!child.waitForStarted(10000)) {
            figures.failure = child.errorString();
            return false;
        }
        if (!QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, run.roundTimeoutMs)) {
            child.kill();
            child.waitForFinished(10000);
            figures.failure = QStringLiteral("the pusher did not finish");
            return false;
        }
        return true;
    };

    for (int round = 0; round < run.kills; ++round) {
        const int remaining = run.rows - createdSoFar();
        creationsThisRound = 0;
        // Spread over the rows left, leaving enough of them that every kill
        // lands inside a push.
        const int span = qMin(2 * remaining / (run.kills - round + 2), remaining - 50);
        killAt = 1 + int(random.bounded(qMax(1, span)));
        killInHandler = random.bounded(2) == 0;
        if (!runOnce())
            return figures;
        if (child.exitStatus() != QProcess::CrashExit) {
            figures.failure = QStringLiteral("round %1: the push ended before its kill at creation %2").arg(round).arg(killAt);
            return figures;
        }
        ++figures.killed;
        figures.rounds << QStringLiteral("round %1: killed at creation %2 of %3 (%4)")
                              .arg(round)
                              .arg(killAt)
                              .arg(remaining)
                              .arg(killInHandler ? QStringLiteral("answer lost") : QStringLiteral("later"));
    }
    killAt = -1;
    // Then started again until nothing waits (exit code 0).
    for (;;) {
        if (!runOnce())
            return figures;
        ++figures.finalRuns;
        if (child.exitStatus() != QProcess::NormalExit) {
            figures.failure = QStringLiteral("the last push crashed");
            return figures;
        }
        if (child.exitCode() == 0)
            break;
        if (figures.finalRuns >= run.finalRuns) {
            figures.failure = QStringLiteral("classes still wait after %1 runs").arg(figures.finalRuns);
            break;
        }
    }

    // On the back end: every class once.
    QHash<QString, int> onServer;
    QSet<QString> keys;
    for (const QJsonValue &value : school.rows(route)) {
        const QJsonObject row = value.toObject();
        if (!ours(row))
            continue;
        onServer[row.value(QStringLiteral("nom")).toString()] += 1;
        const QString key = row.value(QStringLiteral("client_uuid")).toString();
        if (key.isEmpty())
            ++figures.withoutKeyOnServer;
        else
            keys.insert(key);
    }
    figures.distinctKeysOnServer = int(keys.size());
    figures.missingOnServer = run.rows - int(onServer.size());
    for (const int n : std::as_const(onServer))
        figures.duplicatedOnServer += n - 1;

    // Locally: every class once, under the back end's id, synced.
    const auto local = db.query(QStringLiteral("SELECT nom, COUNT(*) AS n, MIN(id) AS low, "
                                               "MAX(COALESCE(sync_status, '') != 'synced') AS unsynced, "
                                               "MAX(is_deleted) AS gone FROM classes WHERE nom LIKE ? GROUP BY nom"),
                                {run.prefix + QLatin1Char('%')});
    figures.missingLocally = run.rows - int(local.size());
    for (const QVariantMap &row : local) {
        figures.duplicatedLocally += row.value(QStringLiteral("n")).toInt() - 1;
        if (row.value(QStringLiteral("low")).toLongLong() <= 0 || row.value(QStringLiteral("unsynced")).toInt() != 0 ||
            row.value(QStringLiteral("gone")).toInt() != 0)
            ++figures.unsettledLocally;
    }
    return figures;
}

} // namespace testsupport
