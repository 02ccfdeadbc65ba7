// The offline student list over 10,000 cached students: pages of 50 read
// through the data-access object alone, then through the students service
// (a search and two filters, every sort, first, middle and last pages), and
// the reconciliation of the cache with 10,000 students of the fake back end.
// Prints the time per page and the reconciliation's seconds.
#include "tests/support/fake_backend.h"
#include "tests/support/fake_connectivity_plugin.h"
#include "tests/support/paged_resource.h"

#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/eleve_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/eleves/eleve_api_service.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kStudents = 10000;
// Shared by the session and the rows, so that every generated student belongs to the signed-in
// establishment.
constexpr qint64 kInstance = 1;

// The signed-in establishment, every class in view.
class BenchEleveScope : public app::ScopeSession {
public:
    std::optional<qint64> signedInUserInstanceId() const override { return kInstance; }
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override { co_return std::nullopt; }
};

// Every field but the update time follows from i, so each run works on the same data. The
// remainders make values repeat: 5001 gives Nom16, class 2, cycle Primaire, parent 2001, a photo
// and phone 620 105001, and is not enrolled because 5001 divides by 3.
QVariantMap benchEleve(int i, const QString &updatedAt = QStringLiteral("2025-09-02T08:00:00.000000Z"))
{
    return {{QStringLiteral("id"), i},
            {QStringLiteral("instance_id"), kInstance},
            {QStringLiteral("nom"), QStringLiteral("Nom%1").arg(i % 997)},
            {QStringLiteral("prenom"), QStringLiteral("Prenom%1").arg(i)},
            {QStringLiteral("matricule"), QStringLiteral("M%1").arg(i)},
            {QStringLiteral("telephone"), QStringLiteral("620 %1").arg(100000 + i)},
            {QStringLiteral("classe"), QVariantMap{{QStringLiteral("id"), i % 20 + 1},
                                                   {QStringLiteral("nom"), QStringLiteral("Classe %1").arg(i % 20 + 1)},
                                                   {QStringLiteral("cycle"), i % 2 ? QStringLiteral("Primaire") : QStringLiteral("Collège")}}},
            {QStringLiteral("utilisateur"), QVariantMap{{QStringLiteral("id"), 5000 + i % 3000},
                                                        {QStringLiteral("nom"), QStringLiteral("Parent%1").arg(i % 3000)},
                                                        {QStringLiteral("telephone"), QStringLiteral("655 %1").arg(200000 + i % 3000)}}},
            {QStringLiteral("is_inscrit"), i % 3 != 0},
            {QStringLiteral("photo"), i % 4 ? QStringLiteral("p.jpg") : QString()},
            {QStringLiteral("created_at"), QStringLiteral("2025-09-01T08:%1:00.000000Z").arg(i % 60, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("updated_at"), updatedAt}};
}

// The coroutine holds only a reference to the DAO, so the caller must keep it alive until the task
// has finished.
QCoro::Task<void> daoPages(app::EleveDao &dao)
{
    struct Case
    {
        const char *label;
        app::EleveDao::Query query;
    };
    app::EleveDao::Query plain;
    plain.instanceId = kInstance;
    plain.perPage = 50;
    app::EleveDao::Query filtered = plain;
    filtered.filtre = QStringLiteral("inscrits");
    filtered.cycle = QStringLiteral("Primaire");
    // Odd students get even class numbers and the cycle Primaire, so these six classes agree with
    // the cycle filter; odd class numbers would contradict it. In the generated data 2,000
    // students are enrolled, in these classes and with a photo.
    filtered.allowedClasseIds = QList<qint64>{2, 4, 6, 8, 10, 12};
    filtered.hasPhotoOnly = true;
    app::EleveDao::Query searched = plain;
    // 100 generated numbers begin this way, those of students 5000 to 5099: two pages of 50.
    searched.search = QStringLiteral("620 1050");
    app::EleveDao::Query deep = plain;
    deep.sortField = QStringLiteral("updated_at");
    deep.sortDirection = QStringLiteral("desc");
    const Case cases[] = {{"no filter", plain},
                          {"enrolled, cycle, classes, photo", filtered},
                          {"phone search", searched},
                          {"no filter, by update, descending", deep}};
    // Taken by copy, since the array is const and the loop writes the page number into the query.
    for (Case c : cases) {
        const int pages = 20;
        QElapsedTimer timer;
        timer.start();
        qint64 total = 0;
        for (int p = 1; p <= pages; ++p) {
            c.query.page = p;
            const auto page = co_await dao.queryPage(c.query);
            // The total belongs to the query and not to the page, so keeping the last one read is
            // enough.
            total = page.total;
        }
        std::printf("dao   %-36s %6lld matches, %.3f ms per page of 50 (pages 1-20)\n", c.label,
                    static_cast<long long>(total), double(timer.nsecsElapsed()) / 1e6 / pages);
    }
    // The last page of the whole list, deepest of all.
    app::EleveDao::Query lastByName = plain;
    app::EleveDao::Query lastByUpdate = deep;
    // 10,000 / 50 = 200, the page that ends with the last student.
    lastByName.page = kStudents / 50;
    lastByUpdate.page = kStudents / 50;
    const Case lastPages[] = {{"no filter, last page", lastByName}, {"no filter, by update desc., last page", lastByUpdate}};
    for (const Case &c : lastPages) {
        QElapsedTimer timer;
        timer.start();
        // The same page is read 20 times and the mean printed, which evens out a single slow read.
        const int repeats = 20;
        for (int i = 0; i < repeats; ++i)
            co_await dao.queryPage(c.query);
        // kStudents can stand for the match count because neither query has a filter or a search.
        std::printf("dao   %-36s %6d matches, %.3f ms per page of 50 (page %d)\n", c.label, kStudents,
                    double(timer.nsecsElapsed()) / 1e6 / repeats, c.query.page);
    }
}

// Through the service, offline: a search and two filters, every sort in
// both directions. The first read of a query chooses and sorts its matches;
// its first, middle and last pages are then read again.
QCoro::Task<void> servicePages(app::EleveApiService &service)
{
    struct Search
    {
        const char *label;
        QString text;
    };
    // The rows spell these names Prenom and Parent with a capital, so the lower-case texts also
    // exercise matching without regard to case.
    const Search searches[] = {{"name search \"prenom1\"", QStringLiteral("prenom1")},
                               {"phone search \"620 105\"", QStringLiteral("620 105")},
                               {"parent search \"parent2\"", QStringLiteral("parent2")}};
    const QStringList sorts{QStringLiteral("nom"), QStringLiteral("prenom"), QStringLiteral("matricule"),
                            QStringLiteral("created_at"), QStringLiteral("updated_at")};
    double worstFirst = 0;
    double worstNext = 0;
    // The counters start afresh for each search: five sorts in two directions make 10 first reads
    // and 30 later ones. Only the two worst times carry over.
    for (const Search &s : searches) {
        double firstSum = 0;
        double firstSlowest = 0;
        double nextSum = 0;
        double nextSlowest = 0;
        int firsts = 0;
        int nexts = 0;
        qint64 total = 0;
        for (const QString &sort : sorts) {
            for (bool descending : {false, true}) {
                // A new sort or direction makes a new query, so each pass of this loop has its own
                // first read.
                app::EleveApiService::ListQuery q;
                q.pageSize = 50;
                q.search = s.text;
                q.filtre = QStringLiteral("inscrits");
                q.cycle = QStringLiteral("Primaire");
                q.sortField = sort;
                q.descending = descending;
                // A middle page first: the query's first read.
                q.page = 4;
                QElapsedTimer timer;
                timer.start();
                const QVariantMap first = co_await service.getEleves(q);
                const double firstMs = double(timer.nsecsElapsed()) / 1e6;
                firstSum += firstMs;
                firstSlowest = std::max(firstSlowest, firstMs);
                ++firsts;
                // Later pages depend on this reply. For the search 620 105 the data holds 333
                // enrolled Primaire students, hence 7 pages: the first read takes page 4, the next
                // ones 1, 3 and 7.
                const int lastPage = first.value(QStringLiteral("last_page")).toInt();
                total = first.value(QStringLiteral("total")).toLongLong();
                // With a single page, 1 / 2 gives 0; max brings the middle page back to 1.
                for (int page : {1, std::max(1, lastPage / 2), lastPage}) {
                    q.page = page;
                    timer.restart();
                    const QVariantMap result = co_await service.getEleves(q);
                    const double ms = double(timer.nsecsElapsed()) / 1e6;
                    // Checked after the time is taken, so the message does not count in it. The
                    // run goes on, as this is a report and not an assertion.
                    if (!result.value(QStringLiteral("fromCache")).toBool())
                        std::printf("unexpected: not read from the cache\n");
                    nextSum += ms;
                    nextSlowest = std::max(nextSlowest, ms);
                    ++nexts;
                }
            }
        }
        worstFirst = std::max(worstFirst, firstSlowest);
        worstNext = std::max(worstNext, nextSlowest);
        std::printf("service %-25s %5lld matches: first read %.3f ms (slowest %.3f), next pages %.3f ms (slowest "
                    "%.3f); 5 sorts x 2\n",
                    s.label, static_cast<long long>(total), firstSum / firsts, firstSlowest, nextSum / nexts,
                    nextSlowest);
    }
    // The verdict rests on the slowest single read of all searches, not on a mean, and exactly 5
    // ms already counts as OVER.
    std::printf("service page of 50, search and two filters: slowest %.3f ms on a query's first read, %.3f ms after "
                "(%s 5 ms)\n",
                worstFirst, worstNext, std::max(worstFirst, worstNext) < 5.0 ? "under" : "OVER");
}

// The result goes out through a pointer because the task returns the seconds. Both pointers must
// stay valid until the task ends, which run() ensures by blocking on it.
QCoro::Task<double> timedReconciliation(app::EleveApiService *service, app::EleveApiService::Reconciliation *out)
{
    QElapsedTimer timer;
    timer.start();
    *out = co_await service->reconcileLocalElevesWithServer();
    co_return timer.nsecsElapsed() / 1e9;
}

void run()
{
    BenchEleveScope scope;
    // The session is a local object registered by address, so it has to be unregistered before
    // this function returns.
    app::setScopeSession(&scope);
    {
        // Declared before the database, so it is destroyed after it: the folder is removed once
        // the database object has gone.
        QTemporaryDir dir;
        app::AppDatabase owner(dir.filePath(QStringLiteral("tavelo.db")));
        app::SqliteConnection *db = QCoro::waitFor(owner.database());
        app::EleveDao dao(owner);
        QElapsedTimer fill;
        fill.start();
        // One transaction around the whole fill. Outside a transaction SQLite commits each
        // statement by itself, which would make 10,000 inserts far slower.
        db->exec(QStringLiteral("BEGIN"));
        for (int i = 1; i <= kStudents; ++i)
            QCoro::waitFor(dao.insertOrUpdate(benchEleve(i)));
        db->exec(QStringLiteral("COMMIT"));
        std::printf("fill: %d students in %lld ms\n", kStudents, static_cast<long long>(fill.elapsed()));
        // waitFor runs an event loop until the task is done, so the measurements follow one
        // another and do not overlap.
        QCoro::waitFor(daoPages(dao));

        // No connectivity service: the service reads its cache.
        app::RestContext offline;
        offline.baseUrl = QStringLiteral("http://127.0.0.1:9/api");
        app::EleveApiService service(offline, &owner);
        QCoro::waitFor(servicePages(service));
    }

    // The reconciliation against the fake back end: into an empty cache,
    // then over the full one (a later run), each student stored under the
    // conflict rule.
    testsupport::FakeConnectivityPlugin plugin;
    testsupport::FakeBackend backend;
    backend.start();
    testsupport::PagedResource eleves(backend, QStringLiteral("/eleves"), {}, {});
    QList<QJsonObject> rows;
    rows.reserve(kStudents);
    // All rows carry one update time, and the back end keeps them unchanged between the two
    // passes, so the second pass meets the same times it stored in the first.
    for (int i = 1; i <= kStudents; ++i)
        rows << QJsonObject::fromVariantMap(benchEleve(i, QStringLiteral("2025-10-01T08:00:00.000000Z")));
    eleves.seed(rows);
    // A new folder and database, separate from the one filled above, which is what makes the first
    // pass start empty.
    QTemporaryDir dir;
    app::AppDatabase owner(dir.filePath(QStringLiteral("tavelo.db")));
    QCoro::waitFor(owner.database());
    app::ConnectivityService::Options co;
    co.baseUrl = backend.apiBaseUrl();
    app::ConnectivityService connectivity(co);
    QCoro::waitFor(connectivity.onInit());
    // Comes after onInit has finished, so the service starts the passes with the server marked as
    // reachable.
    connectivity.markServerReachable();
    app::RestContext context;
    context.baseUrl = backend.apiBaseUrl();
    // Captures the local service by reference; it is declared before the context and the API
    // service and so outlives both.
    context.connectivity = [&connectivity]() { return &connectivity; };
    app::EleveApiService service(context, &owner);
    // Both passes use the same service and database: the rows stored by the first are the full
    // cache of the second.
    for (const char *label : {"into an empty cache", "over the full cache"}) {
        // Emptied before each pass, so that the printed request count covers that pass alone.
        backend.clearRequests();
        app::EleveApiService::Reconciliation outcome;
        const double seconds = QCoro::waitFor(timedReconciliation(&service, &outcome));
        std::printf("reconciliation %-20s %d students, %d requests, %s, in %.2f s (%s 15 s)\n", label, outcome.listed,
                    int(backend.requests().size()), outcome.complete ? "complete" : "INCOMPLETE", seconds,
                    seconds < 15.0 ? "under" : "OVER");
    }
    // Done while the session object still exists, so no dangling pointer stays registered.
    app::setScopeSession(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object, which reads the logging rules as it starts. Debug output
    // would otherwise mix with the figures and add to the times.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    // Needed before run(), because waitFor relies on Qt's event loop. There is no exec(): each
    // wait runs its own loop.
    QCoreApplication application(argc, argv);
    run();
    // The under and OVER verdicts are only printed; the exit code does not reflect them.
    return 0;
}
