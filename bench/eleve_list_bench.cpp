// Pages 50 students out of 10,000 in the offline student cache, with
// filters, and prints the time per page.
#include "app/database/app_database.h"
#include "app/database/daos/eleve_dao.h"
#include "app/database/sqlite/sqlite_connection.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QCoro::Task<void> run()
{
    QTemporaryDir dir;
    app::AppDatabase owner(dir.filePath(QStringLiteral("tavelo.db")));
    app::SqliteConnection *db = co_await owner.database();
    app::EleveDao dao(owner);
    QElapsedTimer fill;
    fill.start();
    db->exec(QStringLiteral("BEGIN"));
    for (int i = 1; i <= 10000; ++i) {
        const QVariantMap item{{QStringLiteral("id"), i},
                               {QStringLiteral("instance_id"), 1},
                               {QStringLiteral("nom"), QStringLiteral("Nom%1").arg(i % 997)},
                               {QStringLiteral("prenom"), QStringLiteral("Prenom%1").arg(i)},
                               {QStringLiteral("matricule"), QStringLiteral("M%1").arg(i)},
                               {QStringLiteral("telephone"), QStringLiteral("620 %1").arg(100000 + i)},
                               {QStringLiteral("classe"), QVariantMap{{QStringLiteral("id"), i % 20 + 1},
                                                                      {QStringLiteral("nom"), QStringLiteral("Classe %1").arg(i % 20 + 1)},
                                                                      {QStringLiteral("cycle"), i % 2 ? QStringLiteral("Primaire") : QStringLiteral("Collège")}}},
                               {QStringLiteral("is_inscrit"), i % 3 != 0},
                               {QStringLiteral("photo"), i % 4 ? QStringLiteral("p.jpg") : QString()}};
        co_await dao.insertOrUpdate(item);
    }
    db->exec(QStringLiteral("COMMIT"));
    std::printf("fill: 10000 students in %lld ms\n", static_cast<long long>(fill.elapsed()));

    struct Case
    {
        const char *label;
        app::EleveDao::Query query;
    };
    app::EleveDao::Query plain;
    plain.instanceId = 1;
    plain.perPage = 50;
    app::EleveDao::Query filtered = plain;
    filtered.filtre = QStringLiteral("inscrits");
    filtered.cycle = QStringLiteral("Primaire");
    filtered.allowedClasseIds = QList<qint64>{2, 4, 6, 8, 10, 12};
    filtered.hasPhotoOnly = true;
    app::EleveDao::Query searched = plain;
    searched.search = QStringLiteral("620 1050");
    const Case cases[] = {{"no filter", plain}, {"enrolled, cycle, classes, photo", filtered}, {"phone search", searched}};
    for (Case c : cases) {
        const int pages = 20;
        QElapsedTimer timer;
        timer.start();
        qint64 total = 0;
        for (int p = 1; p <= pages; ++p) {
            c.query.page = p;
            const auto page = co_await dao.queryPage(c.query);
            total = page.total;
        }
        std::printf("%-34s %6lld matches, %.3f ms per page of 50\n", c.label, static_cast<long long>(total),
                    double(timer.nsecsElapsed()) / 1e6 / pages);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCoro::waitFor(run());
    return 0;
}
