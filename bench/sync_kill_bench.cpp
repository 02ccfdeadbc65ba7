// The kill run at full size: 10,000 classes written offline, their push
// killed with SIGKILL ten times at random moments and restarted until
// nothing waits, against the fake back end ignoring "client_uuid" (or
// keeping it with --keeps-client-uuid). Prints how many classes are
// missing or duplicated on the back end and locally.
//
//   sync_kill_bench [--rows N] [--kills K] [--seed S] [--keeps-client-uuid]
#include "tests/support/kill_push_run.h"

#include "app/database/app_database.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

// Sets up a kill run from the command line, carries it out through testsupport::runKillPush and
// turns its figures into an exit code. The fake back end and its school live in this process,
// while the push runs in a child program that can be killed without losing the server's state. The
// back end must be started and its school installed, and the pending classes seeded into a
// temporary database, before the run begins. The exit code is 0 for a run with no loss, duplicate
// or failure, 1 for a bad result or a back end that did not start, and 2 for wrong arguments.
int main(int argc, char **argv)
{
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    testsupport::KillPushRun run;
    run.rows = 10000;
    run.kills = 10;
    run.instanceId = 7;
    // A random seed unless --seed replaces it. The summary prints it, so a run can be started
    // again with the same one.
    run.seed = QRandomGenerator::system()->generate();
    bool keepsClientKey = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // Past the end of the list value() gives an empty string, which converts to 0. A final
        // --rows without a number therefore ends at the minimum check below.
        const QString value = args.value(i + 1);
        if (arg == QLatin1String("--rows"))
            run.rows = value.toInt(), ++i;
        else if (arg == QLatin1String("--kills"))
            run.kills = value.toInt(), ++i;
        else if (arg == QLatin1String("--seed"))
            run.seed = value.toUInt(), ++i;
        else if (arg == QLatin1String("--keeps-client-uuid"))
            keepsClientKey = true;
        else {
            std::fprintf(stderr, "usage: sync_kill_bench [--rows N] [--kills K] [--seed S] [--keeps-client-uuid]\n");
            return 2;
        }
    }
    if (run.rows < 100 || run.kills < 1) {
        std::fprintf(stderr, "at least 100 rows and one kill\n");
        return 2;
    }

    testsupport::FakeBackend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "the fake back end did not start\n");
        return 1;
    }
    testsupport::SchoolBackend school(backend, run.instanceId, 3);
    school.install();
    if (!keepsClientKey)
        school.ignoreClientKeys();

    QTemporaryDir dir;
    // The path of the child program is a macro set by the build.
    run.childProgram = QStringLiteral(TAVELO_KILL_PUSH_CHILD);
    run.databasePath = dir.filePath(QStringLiteral("tavelo.db"));
    app::AppDatabase owner(run.databasePath);
    app::SqliteConnection *db = QCoro::waitFor(owner.database());
    // The rows are written before the clock starts, so the printed time covers the pushes, kills
    // and restarts but not the seeding.
    testsupport::seedPendingClasses(*db, run);

    QElapsedTimer clock;
    clock.start();
    const testsupport::KillPushFigures figures = testsupport::runKillPush(run, backend, school, *db);
    for (const QString &line : figures.rounds)
        std::printf("%s\n", qPrintable(line));
    std::printf("seed %u, %d rows, back end %s client_uuid, %d kills, %d run(s) after the last, %.1f s\n", run.seed,
                run.rows, keepsClientKey ? "keeping" : "ignoring", figures.killed, figures.finalRuns,
                clock.elapsed() / 1000.0);
    std::printf("back end: missing %d, duplicated %d\n", figures.missingOnServer, figures.duplicatedOnServer);
    std::printf("local:    missing %d, duplicated %d, not settled %d\n", figures.missingLocally,
                figures.duplicatedLocally, figures.unsettledLocally);
    if (!figures.failure.isEmpty())
        std::printf("failure: %s\n", qPrintable(figures.failure));
    // Every count has to be zero: a single class left unsettled locally is enough for exit code 1.
    const bool clean = figures.failure.isEmpty() && figures.missingOnServer == 0 && figures.duplicatedOnServer == 0 &&
                       figures.missingLocally == 0 && figures.duplicatedLocally == 0 && figures.unsettledLocally == 0;
    return clean ? 0 : 1;
}
