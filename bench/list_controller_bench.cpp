// A page of 50 out of 10,000 local classes, with a search, through the list
// controller (query, local page, model rows): prints the time per page.
#include "app/data/models/classe.h"
#include "app/database/app_database.h"
#include "app/database/daos/classe_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/shell/kit/list_controller.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

// Times a searched page through the generic list controller, from the new search text to the
// rows-changed signal. It fills a temporary database with 10,000 classes, connects a controller to
// the DAO through two callbacks (one fetches a page, one turns a class into a row), runs 40
// searches in turn and prints the median and the maximum.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    app::AppDatabase owner(dir.filePath(QStringLiteral("tavelo.db")));
    app::SqliteConnection *db = QCoro::waitFor(owner.database());
    app::ClasseDao dao(owner);
    db->exec(QStringLiteral("BEGIN"));
    for (int i = 1; i <= 10000; ++i) {
        app::Classe c;
        c.id = QString::number(i);
        // The first number is i % 97, so a search such as "Classe 9" matches names spread over the
        // whole table (9 and 90 to 96).
        c.nom = QStringLiteral("Classe %1 %2").arg(i % 97).arg(i);
        c.cycle = i % 2 ? QStringLiteral("Primaire") : QStringLiteral("Collège");
        c.instanceId = QStringLiteral("1");
        QCoro::waitFor(dao.insertOrUpdate(c, true));
    }
    db->exec(QStringLiteral("COMMIT"));

    app::ListController<app::Classe>::Sources sources;
    // An empty search becomes nullopt, meaning no search argument. The DAO is captured by
    // reference and outlives the controller, being declared before it.
    sources.local = [&dao](app::ListQuery q) {
        const std::optional<QString> search = q.search.isEmpty() ? std::nullopt : std::optional<QString>(q.search);
        return dao.queryClassesPage(std::nullopt, qint64(1), q.pageSize, q.page, search);
    };
    sources.toRow = [](const app::Classe &c) {
        return QVariantMap{{QStringLiteral("id"), c.id.value_or(QString())}, {QStringLiteral("nom"), c.nom},
                           {QStringLiteral("cycle"), c.cycle.value_or(QString())}};
    };
    app::ListController<app::Classe> list({QStringLiteral("nom"), QStringLiteral("cycle")}, sources);
    list.setPermissions({true, false, false, false});
    list.setPageSize(50);
    QEventLoop loop;
    bool shown = false;
    QObject::connect(&list, &app::ListControllerBase::rowsChanged, &loop, [&]() {
        shown = true;
        loop.quit();
    });

    const QStringList searches{QStringLiteral("Classe 1"), QStringLiteral("Classe 4"), QStringLiteral("Classe 9"),
                               QStringLiteral("Classe 2")};
    std::vector<double> times;
    for (int round = 0; round < 40; ++round) {
        QElapsedTimer timer;
        timer.start();
        // Cleared before the search is submitted. A quit() on a loop that is not running is lost,
        // so without this flag exec() could wait for a signal already sent.
        shown = false;
        list.setSearch(searches.at(round % searches.size()));
        list.submitSearch();
        // A local page can be shown before the call returns.
        if (!shown)
            loop.exec();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // The total belongs to the last round, number 39, which searched "Classe 2". With 40 sorted
    // times the median is the upper of the two middle values.
    std::printf("list controller, page of 50 of 10000 with a search (%lld matches): median %.3f ms, max %.3f ms\n",
                static_cast<long long>(list.total()), times[times.size() / 2], times.back());
    return 0;
}
