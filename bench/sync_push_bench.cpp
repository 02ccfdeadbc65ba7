// Pushes 10,000 pending classes created offline to the fake back end and
// prints rows per second beside the back end's raw request rate through
// the same client.
#include "tests/support/fake_backend.h"

#include "app/database/app_database.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/sync/sync_rest_client.h"
#include "app/services/sync/sync_service.h"
#include "app/services/sync/sync_session.h"
#include "app/data/instance_scope.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// Compares the sync push of locally created classes with bare POST requests to the same in-process
// fake back end. Both halves share one RestContext and the same scripted answers, so the gap
// between the two rates is the cost of the sync step, its database work included. The raw half
// runs first and leaves the local table alone, so the pending rows are all still there for the
// push. Scope plays the signed-in session; it is registered globally and also handed to the sync
// service.
constexpr int kRows = 10000;
// Used both by the session and by the inserted rows, so that the pending classes belong to the
// signed-in establishment.
constexpr qint64 kInstance = 1;

// The signed-in establishment, as the session gives it to reads and runs.
class Scope : public app::SyncSession, public app::ScopeSession {
public:
    bool signedIn() const override { return true; }
    quint64 sessionEpoch() const override { return 1; }
    std::optional<qint64> instanceId() const override { return kInstance; }
    std::optional<qint64> signedInUserInstanceId() const override { return kInstance; }
    // Returns no list at all, which is different from an empty list of classes.
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override { co_return std::nullopt; }
};

// Returns the elapsed seconds, not a rate; run() does the division. Each request is awaited before
// the next is sent, so one is in flight at a time.
QCoro::Task<double> rawRate(app::SyncRestClient *raw)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRows; ++i) {
        app::HttpRequest request = app::HttpRequest::post(QStringLiteral("/classes"));
        request.withJsonBytes("{\"nom\":\"x\"}");
        // The answer is not looked at, so a failed request would count like a good one.
        auto result = co_await raw->request(std::move(request));
        (void)result;
    }
    co_return timer.nsecsElapsed() / 1e9;
}

// Runs the classes step by its name and returns the seconds it took, with everything the step does
// besides the POSTs.
QCoro::Task<double> pushAll(app::SyncService *service)
{
    QElapsedTimer timer;
    timer.start();
    co_await service->runStepExclusive(QStringLiteral("syncClasses"));
    co_return timer.nsecsElapsed() / 1e9;
}

// Scripts the back end for both halves. The handler keeps the nextId pointer, so the counter must
// live as long as requests are served.
void answerCreates(testsupport::FakeBackend &backend, qint64 *nextId)
{
    using testsupport::Envelope;
    using testsupport::ScriptedAnswer;
    backend.on(QStringLiteral("POST"), QStringLiteral("/classes"), [nextId](const testsupport::RecordedRequest &r) {
        QJsonObject row = r.json().toObject();
        // Echoes the posted row with a new id. The counter is raised first, so a start of 100000
        // gives 100001 to the first class.
        row.insert(QStringLiteral("id"), ++*nextId);
        row.insert(QStringLiteral("updated_at"), QStringLiteral("2030-01-01T00:00:00Z"));
        return ScriptedAnswer::json(201, Envelope().success(true).data(row));
    });
    // The list is always empty, so reading it brings no server rows into the table.
    backend.on(QStringLiteral("GET"), QStringLiteral("/classes"),
               ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray()).pagination(1, 50, 0)));
}

void run()
{
    testsupport::FakeBackend backend;
    backend.start();
    qint64 nextId = 100000;
    answerCreates(backend, &nextId);

    Scope scope;
    app::setScopeSession(&scope);
    QTemporaryDir dir;
    app::AppDatabase owner(dir.filePath(QStringLiteral("tavelo.db")));
    app::SqliteConnection *db = QCoro::waitFor(owner.database());
    // One transaction around the 10,000 inserts saves a commit for each row.
    db->exec(QStringLiteral("BEGIN"));
    // Local rows get the ids -1 to -10000, which can't meet the positive ids handed out by the
    // back end.
    for (int i = 1; i <= kRows; ++i)
        db->execute(QStringLiteral("INSERT INTO classes (id, nom, cycle, instance_id, is_deleted, created_at, "
                                   "updated_at, sync_status) VALUES (?, ?, 'Primaire', ?, 0, ?, ?, 'pending')"),
                    {-i, QStringLiteral("Classe %1").arg(i), kInstance, QStringLiteral("2024-01-01T00:00:00"),
                     QStringLiteral("2024-01-01T00:00:00")});
    db->exec(QStringLiteral("COMMIT"));

    app::ConnectivityService::Options co;
    co.baseUrl = backend.apiBaseUrl();
    app::ConnectivityService connectivity(co);
    app::RestContext context;
    context.baseUrl = backend.apiBaseUrl();
    // The lambda holds a reference, so connectivity has to outlive the clients that use this
    // context; it is declared before them.
    context.connectivity = [&connectivity]() { return &connectivity; };

    // Raw rate: the same requests through the same client, no database work.
    app::SyncRestClient raw(context);
    const double rawSeconds = QCoro::waitFor(rawRate(&raw));

    app::SyncService::Options so;
    so.context = context;
    so.database = &owner;
    so.session = &scope;
    app::SyncService service(so);
    const double pushSeconds = QCoro::waitFor(pushAll(&service));
    // Counts what the push did not settle; 0 means every class ended as synced.
    const QVariant left = db->queryValue(QStringLiteral("SELECT COUNT(*) FROM classes WHERE sync_status != 'synced'"));

    std::printf("fake back end, raw POST: %d requests in %.2f s = %.0f req/s\n", kRows, rawSeconds, kRows / rawSeconds);
    std::printf("sync push: %d rows in %.2f s = %.0f rows/s (%lld left pending)\n", kRows, pushSeconds,
                kRows / pushSeconds, left.toLongLong());
    // The scope is a local variable, so the global pointer to it is cleared before it goes away.
    app::setScopeSession(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QCoreApplication application(argc, argv);
    run();
    return 0;
}
