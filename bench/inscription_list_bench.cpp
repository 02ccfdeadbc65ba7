// The enrolment list offline over 10,000 cached enrolments: pages of 15
// through the list controller (the screen's own path: the controller asks
// the enrolment service, which reads its cache when the back end cannot be
// reached), without and with a search, first, middle and last pages, and
// pages appended one after the other. Prints the time per page.
#include "app/core/service_registry.h"
#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/daos/inscription_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/services/inscriptions/inscription_api_service.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Measures how long the enrolment list takes to answer from the local database alone. run()
// installs a fixed scope, fills a temporary database with generated enrolments, registers the
// service over it, builds the controller and times a few direct service reads as a reference.
// pages() then drives the controller through one search case per call and folds its slowest load
// into a shared maximum, which run() finally compares with the target. Controller and service hold
// a pointer to the database owner, so both are torn down before it.
constexpr int kEnrolments = 10000;
constexpr qint64 kInstance = 1;
constexpr double kTargetMs = 30.0;

// A fixed session for instance 1, the same value written to each generated row. The class and
// group lists are nullopt, which is distinct from an empty list.
class BenchInscriptionScope : public app::ScopeSession {
public:
    std::optional<qint64> signedInUserInstanceId() const override { return kInstance; }
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override { co_return std::nullopt; }
};

// Every field derives from i, so each run fills the same data. For i = 25: class 2, group 2,
// Primaire, surname Nom25, created on 2025-09-26 at 08:25. Days stay within 1 to 28, and creation
// times repeat every 420 rows, so sorting by date meets many ties.
QVariantMap benchEnrolment(int i)
{
    // 24 is a multiple of both 4 and 2, so a given class always comes with the same group and the
    // same cycle.
    const int classe = i % 24 + 1;
    return {{QStringLiteral("id"), i},
            {QStringLiteral("uuid"), QStringLiteral("ins-%1").arg(i)},
            {QStringLiteral("instance_id"), kInstance},
            {QStringLiteral("section"), i % 2 ? QStringLiteral("Primaire") : QStringLiteral("Collège")},
            {QStringLiteral("eleve_id"), 20000 + i},
            {QStringLiteral("classe_id"), classe},
            {QStringLiteral("groupe_id"), i % 4 + 1},
            {QStringLiteral("created_at"),
             QStringLiteral("2025-09-%1T08:%2:00.000000Z").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("updated_at"), QStringLiteral("2025-10-01T08:00:00.000000Z")},
            {QStringLiteral("eleve"), QVariantMap{{QStringLiteral("id"), 20000 + i},
                                                  {QStringLiteral("nom"), QStringLiteral("Nom%1").arg(i % 997)},
                                                  {QStringLiteral("prenom"), QStringLiteral("Prenom%1").arg(i)},
                                                  {QStringLiteral("matricule"), QStringLiteral("M%1").arg(i)},
                                                  {QStringLiteral("telephone2"), QStringLiteral("620 %1").arg(100000 + i)}}},
            {QStringLiteral("parent"), QVariantMap{{QStringLiteral("nom"), QStringLiteral("Parent%1").arg(i % 3000)},
                                                   {QStringLiteral("telephone"), QStringLiteral("655 %1").arg(200000 + i % 3000)}}},
            {QStringLiteral("classe"), QVariantMap{{QStringLiteral("id"), classe},
                                                   {QStringLiteral("nom"), QStringLiteral("Classe %1").arg(classe)},
                                                   {QStringLiteral("cycle"), i % 2 ? QStringLiteral("Primaire") : QStringLiteral("Collège")}}},
            {QStringLiteral("groupe"), QVariantMap{{QStringLiteral("id"), i % 4 + 1}, {QStringLiteral("nom"), QStringLiteral("G%1").arg(i % 4 + 1)}}}};
}

struct PageTimes
{
    double sum = 0;
    double slowest = 0;
    int pages = 0;
    void add(double ms)
    {
        sum += ms;
        slowest = std::max(slowest, ms);
        ++pages;
    }
    // Returns 0 when no page was added, as happens to the appended series when the search fits on
    // one page.
    double mean() const { return pages ? sum / pages : 0; }
};

// The clock starts and stops inside the coroutine, so the time waitFor() needs to leave its event
// loop is not counted. Nanoseconds divided by 1e6 give milliseconds.
QCoro::Task<double> timedLoad(app::InscriptionApiController *controller, bool more)
{
    QElapsedTimer timer;
    timer.start();
    if (more)
        co_await controller->loadMoreInscriptions();
    else
        co_await controller->loadInscriptions(false, false);
    co_return double(timer.nsecsElapsed()) / 1e6;
}

double worst = 0;

// Times one search case in three series: the first load, fifteen jumps (three pages, five times
// each) and the appended pages.
void pages(app::InscriptionApiController *controller, const char *label, const QString &search)
{
    // The search as the field's pause leaves it (no timer during the runs).
    controller->setSearchQuery(search);
    controller->setCurrentPage(1);
    PageTimes first;
    first.add(QCoro::waitFor(timedLoad(controller, false)));
    // Read only after the first load, because both numbers depend on the search just set.
    const qint64 last = controller->lastPage();
    const qint64 total = controller->total();
    PageTimes jumps;
    // The max keeps the middle page at 1 or above when last / 2 rounds down to 0. With 111 matches
    // in pages of 15, last is 8 and the pages are 1, 4 and 8.
    for (qint64 page : {qint64(1), std::max<qint64>(1, last / 2), last}) {
        for (int repeat = 0; repeat < 5; ++repeat) {
            controller->setCurrentPage(page);
            jumps.add(QCoro::waitFor(timedLoad(controller, false)));
        }
    }
    // Infinite scroll: pages appended one after the other.
    controller->setCurrentPage(1);
    // The jumps end on the last page, so the list goes back to page 1 before appending. This load
    // is in none of the three series.
    QCoro::waitFor(timedLoad(controller, false));
    PageTimes appended;
    // Stops after 20 pages, or earlier once the controller reports no more data.
    for (int i = 0; i < 20 && controller->hasMoreData(); ++i)
        appended.add(QCoro::waitFor(timedLoad(controller, true)));
    // Takes the slowest single loads rather than the means, so one slow page is enough to miss the
    // target.
    worst = std::max({worst, first.slowest, jumps.slowest, appended.slowest});
    std::printf("%-28s %6lld matches, %4lld pages: first %.2f ms; pages 1, middle, last %.2f ms (slowest %.2f); "
                "%d appended %.2f ms (slowest %.2f); %d rows shown\n",
                label, static_cast<long long>(total), static_cast<long long>(last), first.mean(), jumps.mean(),
                jumps.slowest, appended.pages, appended.mean(), appended.slowest,
                int(controller->inscriptions().size()));
}

void run()
{
    BenchInscriptionScope scope;
    app::setScopeSession(&scope);
    // Declared before the database owner, so it is destroyed after it and the folder is removed
    // once the owner is gone.
    QTemporaryDir dir;
    app::AppDatabase owner(dir.filePath(QStringLiteral("tavelo.db")));
    app::SqliteConnection *db = QCoro::waitFor(owner.database());
    {
        app::InscriptionDao dao(owner);
        QElapsedTimer fill;
        fill.start();
        // One transaction around all the inserts, so that SQLite does not commit once per row.
        db->exec(QStringLiteral("BEGIN"));
        for (int i = 1; i <= kEnrolments; ++i)
            QCoro::waitFor(dao.insertOrUpdate(benchEnrolment(i), true, true));
        db->exec(QStringLiteral("COMMIT"));
        std::printf("fill: %d enrolments in %lld ms\n", kEnrolments, static_cast<long long>(fill.elapsed()));
    }

    // No connectivity service: the service reads its cache.
    app::RestContext offline;
    offline.baseUrl = QStringLiteral("http://127.0.0.1:9/api");
    auto &registry = app::ServiceRegistry::instance();
    registry.put<app::InscriptionApiService>(std::make_unique<app::InscriptionApiService>(offline, &owner));
    auto *controller = new app::InscriptionApiController(&owner);
    controller->onInit(1280);
    // An untimed load before the measurements; its cost enters no printed figure.
    QCoro::waitFor(controller->loadInscriptions(true, false));

    // The service's cache read alone, for comparison with the controller.
    {
        auto *service = registry.findOrNull<app::InscriptionApiService>();
        // 10,000 rows in pages of 15 make 667 pages, so these are the first, a middle and the last
        // one. Each figure is the mean of five reads and stays out of the final maximum.
        for (const int page : {1, 334, 667}) {
            app::InscriptionApiService::ListQuery query;
            query.page = page;
            query.sortBy = QStringLiteral("inscription.created_at");
            query.sortDirection = QStringLiteral("desc");
            QElapsedTimer timer;
            timer.start();
            for (int repeat = 0; repeat < 5; ++repeat)
                QCoro::waitFor(service->getInscriptionsFromLocal(query));
            std::printf("service cache read, no search, page %3d: %.2f ms\n", page, double(timer.nsecsElapsed()) / 1e6 / 5);
        }
    }
    pages(controller, "no search", QString());
    // 111 generated first names start with Prenom12: 12, 120 to 129 and 1200 to 1299.
    pages(controller, "name search \"prenom12\"", QStringLiteral("prenom12"));
    pages(controller, "matricule search \"m99\"", QStringLiteral("m99"));
    // Student phones run from 620 100001 to 620 110000, so 100 of them start with 620 1050 (i from
    // 5000 to 5099).
    pages(controller, "phone search \"620 1050\"", QStringLiteral("620 1050"));
    // Set after the other cases, so they run without this sort.
    controller->setSort(QStringLiteral("eleve.nom"), QStringLiteral("asc"));
    pages(controller, "by name, search \"nom12\"", QStringLiteral("nom12"));
    std::printf("page of 15 over %d cached enrolments, offline: slowest %.2f ms (%s %.0f ms)\n", kEnrolments, worst,
                worst < kTargetMs ? "under" : "OVER", kTargetMs);
    // The controller goes first, then the registered service, then the scope pointer, because all
    // of them refer to objects local to this function.
    controller->onClose();
    delete controller;
    registry.clear();
    app::setScopeSession(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    // Set before QApplication, which picks its platform plugin when constructed. A value chosen by
    // the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    run();
    return 0;
}
