// The offline accounting journal over 20,000 cached movements: a page of 50
// with the totals and the monthly trends of every matching movement, as the
// journal screen (and the finance overview) reads it without the back end.
// Prints the time of each case against the 100 ms a page may take.
#include "app/data/instance_scope.h"
#include "app/database/app_database.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/services/historiques_journaux/historique_journaux_comptable_api_service.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Times the journal's local read, statistics and trends included, over generated movements. run()
// sets a fixed scope, fills a temporary database with raw SQL and hands a service over it to
// timeCases(), which runs each filter case several times and keeps the fastest round. The slowest
// of these best times is compared with the budget, leaving out the text search. The verdict is
// only printed: the exit code stays 0.
constexpr int kEntries = 20000;
constexpr qint64 kJournalInstance = 4;
constexpr int kRounds = 5;

// Instance 4 here must match the instance_id that fillJournal() writes to its rows.
class BenchJournalScope : public app::ScopeSession {
public:
    std::optional<qint64> signedInUserInstanceId() const override { return kJournalInstance; }
    QCoro::Task<std::optional<QList<qint64>>> scopedClasseIdsOrNull() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QList<qint64>>> scopedGroupeIdsOrNull() override { co_return std::nullopt; }
};

// Writes the rows in one transaction, so SQLite does not commit once per row. For i = 1: account
// 2, user 101, an entree of 50000 in espece, dated 2024-04-02 at 09:01.
void fillJournal(app::SqliteConnection &db)
{
    db.exec(QStringLiteral("BEGIN"));
    const QDate first(2024, 4, 1);
    for (int i = 1; i <= kEntries; ++i) {
        const int compte = 1 + i % 12;
        // 540 consecutive days, from 2024-04-01 to 2025-09-22, gone through again and again, so
        // each day holds about 37 movements.
        const QDate day = first.addDays(i % 540);
        const QString createdAt =
            QStringLiteral("%1T%2:%3:00.000000Z").arg(day.toString(Qt::ISODate)).arg(8 + i % 10, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        // Twelve values are bound in column order; sync_status is a literal. The account and the
        // user are stored both as ids and as JSON text, and one arg() fills every %1 of a JSON
        // template.
        db.execute(QStringLiteral("INSERT INTO historiques_journaux_comptables (id, uuid, type_operation, moyen_paiement, "
                                  "montant, compte_journalier_id, utilisateur_id, compte_journalier_json, utilisateur_json, "
                                  "instance_id, created_at, synced_at, sync_status) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,'synced')"),
                   {i, QStringLiteral("h-%1").arg(i), i % 3 == 2 ? QStringLiteral("sortie") : QStringLiteral("entree"),
                    i % 2 ? QStringLiteral("espece") : QStringLiteral("orange_money"), 25000 * (1 + i % 16), compte,
                    100 + i % 40,
                    QStringLiteral("{\"id\":%1,\"nom_compte\":\"Caisse %1\",\"numero_compte\":\"CJ-%1\","
                                   "\"methode_paiement\":\"espece\",\"type_compte_journalier\":{\"nom\":\"Caisse\"}}")
                        .arg(compte),
                    QStringLiteral("{\"id\":%1,\"nom\":\"Diallo\",\"prenom\":\"Mariama %1\"}").arg(100 + i % 40),
                    kJournalInstance, createdAt, createdAt});
    }
    db.exec(QStringLiteral("COMMIT"));
}

struct JournalCase
{
    const char *label;
    int page;
    app::HistoriqueJournauxComptableApiService::Filters filters;
};

QCoro::Task<void> timeCases(app::HistoriqueJournauxComptableApiService &service)
{
    app::HistoriqueJournauxComptableApiService::Filters none;
    app::HistoriqueJournauxComptableApiService::Filters account;
    // Account 3 belongs to rows where i % 12 is 2, which makes 1,667 movements, all of them
    // sortie.
    account.compteJournalierId = 3;
    app::HistoriqueJournauxComptableApiService::Filters typed;
    // Two rows out of three are entree: 13,333 in total.
    typed.typeOperation = QStringLiteral("entree");
    app::HistoriqueJournauxComptableApiService::Filters year;
    year.dateDebut = QStringLiteral("2024-09-01");
    year.dateFin = QStringLiteral("2025-06-30");
    app::HistoriqueJournauxComptableApiService::Filters searched;
    // User 117 appears in the 500 rows where i % 40 is 17, and the name is found only in the user
    // JSON.
    searched.search = QStringLiteral("mariama 117");
    // 20,000 rows in pages of 50 make 400 pages, so page 200 lies halfway, with 9,950 rows before
    // it.
    const JournalCase cases[] = {{"no filter, page 1", 1, none},
                                 {"no filter, page 200", 200, none},
                                 {"one account", 1, account},
                                 {"income only", 1, typed},
                                 {"school year (months)", 1, year},
                                 {"search (reads the JSON)", 1, searched}};
    double worst = 0;
    for (const JournalCase &c : cases) {
        // Starts above any expected time, so the first round replaces it. Keeping the minimum
        // drops the extra cost of a cold first round.
        double best = 1e9;
        app::HistoriqueJournauxComptableApiService::Result result;
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            result = co_await service.localHistoriques(c.page, 50, c.filters);
            best = std::min(best, timer.nsecsElapsed() / 1e6);
        }
        // The label decides whether a case counts towards the budget: one that starts with
        // "search" is timed and printed but left out of the maximum. Rewording a label can
        // therefore change the verdict.
        const bool budgeted = QByteArray(c.label).startsWith("search") == false;
        if (budgeted)
            worst = std::max(worst, best);
        std::printf("%-26s %3lld rows of %6lld, %2lld buckets, %8.2f ms%s\n", c.label,
                    static_cast<long long>(result.items.size()), static_cast<long long>(result.total),
                    static_cast<long long>(result.stats.periodTrends.size()), best, budgeted ? "" : " (no budget)");
    }
    std::printf("worst page with statistics and trends: %.2f ms (%s 100 ms)\n", worst, worst < 100.0 ? "under" : "OVER");
}

void run()
{
    BenchJournalScope scope;
    app::setScopeSession(&scope);
    {
        // This block ends before the scope pointer is cleared, so the service and the database go
        // while the session is still set. The folder, declared first, goes last.
        QTemporaryDir dir;
        app::AppDatabase owner(dir.filePath(QStringLiteral("tavelo.db")));
        app::SqliteConnection *db = QCoro::waitFor(owner.database());
        QElapsedTimer fill;
        fill.start();
        fillJournal(*db);
        std::printf("fill: %d movements in %lld ms\n", kEntries, static_cast<long long>(fill.elapsed()));
        // No connectivity service: the local road.
        app::RestContext offline;
        offline.baseUrl = QStringLiteral("http://127.0.0.1:9/api");
        app::HistoriqueJournauxComptableApiService service(offline, &owner);
        // Pins the service's current day, so results that depend on it do not change with the date
        // of the run.
        service.setToday([] { return QDate(2025, 9, 15); });
        // Blocks until the coroutine ends, which keeps the service it takes by reference alive
        // throughout.
        QCoro::waitFor(timeCases(service));
    }
    app::setScopeSession(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object exists, so that the rule already applies when logging
    // starts up.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QCoreApplication application(argc, argv);
    run();
    return 0;
}
