// The accounting journal: the local road's pages, totals and trend buckets
// over a real database file, the back end's answers that fall back on it,
// the exports, and the rules of income and buckets as tables of cases.
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/database/daos/historique_journaux_comptable_dao.h"
#include "app/services/historiques_journaux/historique_journal_stats_calculator.h"
#include "app/services/historiques_journaux/historique_journaux_comptable_api_service.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::ScriptedAnswer;

namespace {

using JournalLine = HistoriqueJournauxComptableDao::Line;

// A null pointer leaves the type or the date unset, which is not the same as empty text. The
// strings are read as UTF-8, so accented words can be passed as they are.
JournalLine historiqueJournalLine(const char *type, qint64 montant, const char *createdAt)
{
    JournalLine line;
    if (type)
        line.typeOperation = QString::fromUtf8(type);
    line.montant = montant;
    if (createdAt)
        line.createdAt = QString::fromUtf8(createdAt);
    return line;
}

// Lighter than the accounts environment: one permission, one service, and no synchronisation
// started, since the tests call the service directly. Rows come from entry, and the connection is
// ready once the constructor returns.
struct JournalEnv {
    JournalEnv()
    {
        f.signIn({QStringLiteral("afficher_compte_journalier")});
        service = f.putService<HistoriqueJournauxComptableApiService>();
        // Fixes the current day, on which the trend depends when no dates are given. With the real
        // date the buckets would move from month to month.
        service->setToday([] { return QDate(2025, 3, 15); });
        db = QCoro::waitFor(f.database->database());
    }

    // Inserts a synced movement with a copy of its account as JSON, which the text search reads.
    // One arg call fills all three places, so account 2 gives id 2, "Caisse 2" and "N2". The
    // account must be given by number for the search test to tell the two apart.
    void entry(qint64 id, const QString &type, qint64 montant, const QString &createdAt, qint64 compteId = 1,
               qint64 instanceId = FeatureFixture::kInstance)
    {
        db->execute(QStringLiteral("INSERT INTO historiques_journaux_comptables (id, type_operation, montant, "
                                   "compte_journalier_id, compte_journalier_json, instance_id, created_at, sync_status) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, 'synced')"),
                    {id, type, montant, compteId,
                     QStringLiteral("{\"id\":%1,\"nom_compte\":\"Caisse %1\",\"numero_compte\":\"N%1\"}").arg(compteId),
                     instanceId, createdAt});
    }

    FeatureFixture f;
    HistoriqueJournauxComptableApiService *service = nullptr;
    SqliteConnection *db = nullptr;
};

} // namespace

class HistoriqueJournauxServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each JournalEnv registers its service anew, so the shared registry is emptied between tests.
    // It is also called, harmlessly, after the calculator tests, which build no environment.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // Money in is "entree" in any case; "entrée", another word or no type
    // is money out.
    void incomeRule_data()
    {
        QTest::addColumn<QString>("type");
        // Keeps a type that was never set apart from empty text, which the type column alone could
        // not express.
        QTest::addColumn<bool>("absent");
        QTest::addColumn<bool>("entree");
        QTest::newRow("entree") << "entree" << false << true;
        QTest::newRow("Entree") << "Entree" << false << true;
        QTest::newRow("ENTREE") << "ENTREE" << false << true;
        // Case is ignored but accents are not folded, so the correctly spelt French word counts as
        // money out.
        QTest::newRow("accented") << "entrée" << false << false;
        QTest::newRow("sortie") << "sortie" << false << false;
        QTest::newRow("absent") << "" << true << false;
    }
    void incomeRule()
    {
        QFETCH(QString, type);
        QFETCH(bool, absent);
        QFETCH(bool, entree);
        JournalLine line;
        line.montant = 100;
        if (!absent)
            line.typeOperation = type;
        const auto stats = HistoriqueJournalStatsCalculator::compute({line}, std::nullopt, std::nullopt, QDate(2025, 3, 15));
        // Amounts are stored without a sign and the type gives the direction. For 100 as income
        // the totals are 100 in, 0 out and a net of 100; for anything else they are 0, 100 and
        // -100.
        QCOMPARE(stats.totalEntrees, entree ? 100 : 0);
        QCOMPARE(stats.totalSorties, entree ? 0 : 100);
        QCOMPARE(stats.soldeNet, entree ? 100 : -100);
    }

    // The buckets follow the range.
    void trendBuckets_data()
    {
        QTest::addColumn<QString>("debut");
        QTest::addColumn<QString>("fin");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("same day") << "2025-01-10" << "2025-01-10" << 24 << "00h" << "23h";
        // A reversed range does not fail or come back empty: it gets the 24 hours of a single day.
        QTest::newRow("end before start") << "2025-01-10" << "2025-01-02" << 24 << "00h" << "23h";
        // Both ends count, so 1 to 31 January is 31 daily buckets. The next row is one day longer,
        // and that is enough to change to months, giving two buckets, January and February.
        QTest::newRow("1-31 January") << "2025-01-01" << "2025-01-31" << 31 << "01/01" << "31/01";
        QTest::newRow("1 January-1 February") << "2025-01-01" << "2025-02-01" << 2 << "Jan" << "Fév";
        QTest::newRow("day-first dates") << "01/01/2025" << "31/01/2025" << 31 << "01/01" << "31/01";
        // Twelve months ending with that of the given day: 15 March 2025 gives April 2024 to March
        // 2025.
        QTest::newRow("no dates") << "" << "" << 12 << "Avr" << "Mar";
    }
    void trendBuckets()
    {
        QFETCH(QString, debut);
        QFETCH(QString, fin);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // An empty cell in the table becomes an absent date, so the calculator never receives
        // empty text here.
        const auto trends = HistoriqueJournalStatsCalculator::periodTrends(
            {}, debut.isEmpty() ? std::nullopt : std::optional<QString>(debut),
            fin.isEmpty() ? std::nullopt : std::optional<QString>(fin), QDate(2025, 3, 15));
        // The count is compared first: a wrong one ends the test before first() and last() could
        // be called on an empty list.
        QCOMPARE(trends.size(), count);
        QCOMPARE(trends.first().label, first);
        QCOMPARE(trends.last().label, last);
    }

    // What lands in which bucket: hours as written (UTC with a zone), days
    // and months by the normalised date; outside the buckets, nothing.
    void trendSums()
    {
        // 08:30 and 08:59Z both fall in hour 8. 23:00+02:00 is 21:00 in UTC and falls in hour 21.
        // The last line has no readable date and lands in no hour, without stopping the others.
        const QList<JournalLine> day{historiqueJournalLine("entree", 100, "2025-01-10T08:30:00"),
                                     historiqueJournalLine("sortie", 40, "2025-01-10T08:59:00Z"),
                                     historiqueJournalLine("entree", 7, "2025-01-10T23:00:00+02:00"),
                                     historiqueJournalLine("entree", 1, "pas une date")};
        const auto hours = HistoriqueJournalStatsCalculator::periodTrends(day, QStringLiteral("2025-01-10"),
                                                                          QStringLiteral("2025-01-10"), QDate(2025, 3, 15));
        // With hourly buckets the position in the list is the hour itself.
        QCOMPARE(hours.at(8).entrees, 100);
        QCOMPARE(hours.at(8).sorties, 40);
        QCOMPARE(hours.at(21).entrees, 7);

        // "03/01/2025" is read day first, as 3 January, so it meets the first line in the same
        // bucket, at position 2 because 1 January is at 0.
        const QList<JournalLine> spread{historiqueJournalLine("entree", 100, "2025-01-03T10:00:00"),
                                        historiqueJournalLine("sortie", 30, "03/01/2025"),
                                        historiqueJournalLine("entree", 5, "2024-12-31T10:00:00")};
        const auto days = HistoriqueJournalStatsCalculator::compute(spread, QStringLiteral("2025-01-01"),
                                                                    QStringLiteral("2025-01-31"), QDate(2025, 3, 15));
        QCOMPARE(days.periodTrends.at(2).entrees, 100);
        QCOMPARE(days.periodTrends.at(2).sorties, 30);
        // Outside the buckets, still in the totals.
        QCOMPARE(days.totalEntrees, 105);

        const auto months = HistoriqueJournalStatsCalculator::periodTrends(spread, std::nullopt, std::nullopt, QDate(2025, 3, 15));
        // The list starts at April 2024, so December is at position 8 and January 2025 at 9. The
        // movement that had no daily bucket above finds one here.
        QCOMPARE(months.at(8).label, QStringLiteral("Déc"));
        QCOMPARE(months.at(8).entrees, 5);
        QCOMPARE(months.at(9).entrees, 100);
    }

    // Offline: the page of the filtered journal, newest first, with the
    // totals of every matching movement, not only the page's.
    void localRoad()
    {
        JournalEnv env;
        // Every third movement is money out: 20 of 60, so 20000 out and 40000 in at 1000 each. Odd
        // numbers go to account 1 and even ones to account 2, 30 each, and the days run from 1 to
        // 28 February.
        for (int i = 1; i <= 60; ++i)
            env.entry(i, i % 3 == 0 ? "sortie" : "Entree", 1000, QStringLiteral("2025-02-%1T10:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                      i % 2 ? 1 : 2);
        env.entry(99, "entree", 5000, "2025-02-10T10:00:00", 1, 77); // another establishment
        env.f.goOffline();

        HistoriqueJournauxComptableApiService::Filters all;
        // 60 movements at 50 a page make two pages, and the statistics cover all 60 although 50
        // are returned. The 5000 of the other establishment would show as 45000 in.
        auto first = QCoro::waitFor(env.service->getHistoriques(1, 50, all));
        QVERIFY(first.fromCache);
        QCOMPARE(first.items.size(), 50);
        QCOMPARE(first.total, 60);
        QCOMPARE(first.lastPage, 2);
        // The local road leaves these two unset; they are filled when the back end sends them in
        // its pagination.
        QVERIFY(!first.from && !first.to);
        QCOMPARE(first.stats.totalOperations, 60);
        QCOMPARE(first.stats.totalEntrees, 40000);
        QCOMPARE(first.stats.totalSorties, 20000);
        QCOMPARE(first.stats.periodTrends.size(), 12);
        // The dates share one ISO form, so comparing them as text is comparing them in time.
        QVERIFY(first.items.first().createdAt >= first.items.last().createdAt);
        auto second = QCoro::waitFor(env.service->getHistoriques(2, 50, all));
        QCOMPARE(second.items.size(), 10);
        // Past the last page the list is empty, but the totals still describe the whole filtered
        // journal.
        auto beyond = QCoro::waitFor(env.service->getHistoriques(3, 50, all));
        QVERIFY(beyond.items.isEmpty());
        QCOMPARE(beyond.stats.totalOperations, 60);

        HistoriqueJournauxComptableApiService::Filters some;
        some.compteJournalierId = 2;
        some.typeOperation = QStringLiteral("entree");
        some.dateDebut = QStringLiteral("2025-02-01");
        some.dateFin = QStringLiteral("2025-02-14");
        const auto filtered = QCoro::waitFor(env.service->getHistoriques(1, 50, some));
        for (const auto &item : filtered.items) {
            QCOMPARE(item.compteJournalierId, std::optional<qint64>(2));
            QVERIFY(item.isEntree());
            // Only the day part is compared, because a movement at 10:00 on the last day belongs
            // to the range, while its full text sorts after "2025-02-14".
            QVERIFY(item.createdAt->left(10) <= QStringLiteral("2025-02-14"));
        }
        QCOMPARE(filtered.stats.totalOperations, filtered.total);
        // 1 to 14 February with both ends counted gives 14 daily buckets: the range of the filters
        // shapes the trend too.
        QCOMPARE(filtered.stats.periodTrends.size(), 14);
        // The search reads the embedded account.
        some = {};
        // The filters were reset just before, so the search acts alone. It ignores case, and
        // "caisse 2" matches the 30 movements whose embedded account is "Caisse 2".
        some.search = QStringLiteral("caisse 2");
        const auto searched = QCoro::waitFor(env.service->getHistoriques(1, 50, some));
        QCOMPARE(searched.total, 30);
    }

    // A back end that refuses or fails gives the local road; its own answer
    // is taken as sent (statistics included) and each movement is kept.
    void backendAnswers()
    {
        JournalEnv env;
        env.entry(1, "entree", 1000, "2025-02-01T10:00:00");
        // A 200 is not enough: with success at false the answer is set aside and the local journal
        // is returned, just as for the 500 below.
        env.f.backend.on("GET", "/historiques-journaux-comptables",
                         ScriptedAnswer::json(200, Envelope().success(false).message("Non")));
        QVERIFY(QCoro::waitFor(env.service->getHistoriques(1, 50, {})).fromCache);
        env.f.backend.on("GET", "/historiques-journaux-comptables", ScriptedAnswer::json(500, Envelope().success(false)));
        QVERIFY(QCoro::waitFor(env.service->getHistoriques(1, 50, {})).fromCache);

        // Numbers come partly as text here, like last_page "3", and must still be read. The
        // statistics cannot be derived from the one movement sent: a net of -10 against an income
        // of 2500 shows that they are taken over and not computed again.
        const QJsonObject body{{"success", true},
                               {"data", QJsonArray{QJsonObject{{"id", 5}, {"type_operation", "entree"}, {"montant", "2500"},
                                                               {"created_at", "2025-02-02T09:00:00"}}}},
                               {"pagination", QJsonObject{{"current_page", 1}, {"last_page", "3"}, {"total", 120},
                                                          {"from", 1}, {"to", 50}}},
                               {"stats", QJsonObject{{"totalOperations", 120}, {"soldeNet", -10}}}};
        env.f.backend.on("GET", "/historiques-journaux-comptables", ScriptedAnswer::json(200, body));
        HistoriqueJournauxComptableApiService::Filters filters;
        filters.compteJournalierId = 4;
        filters.search = QStringLiteral(" x ");
        const auto online = QCoro::waitFor(env.service->getHistoriques(1, 50, filters));
        QVERIFY(!online.fromCache);
        QCOMPARE(online.lastPage, 3);
        QCOMPARE(online.total, 120);
        QCOMPARE(online.from, std::optional<qint64>(1));
        QCOMPARE(online.stats.soldeNet, -10);
        // The movement came without an instance_id, so the service adds the current one when it
        // stores the row. Local queries, which filter on it, could not find the row otherwise.
        QCOMPARE(env.f.row("historiques_journaux_comptables", 5).value("instance_id").toLongLong(), FeatureFixture::kInstance);
        // The two earlier calls went to the same path, so the last request is the one with the
        // filters. The search text travels with its spaces, untrimmed.
        const auto request = env.f.backend.requestsTo("GET", "/historiques-journaux-comptables").last();
        QCOMPARE(request.query.queryItemValue("compte_journalier_id"), QStringLiteral("4"));
        QCOMPARE(request.query.queryItemValue("search"), QStringLiteral(" x "));
        QVERIFY(!request.query.hasQueryItem("instance_id"));
    }

    // Exports: offline nothing is asked; a refusal's message, never its
    // document; a document handed back as bytes.
    void exports()
    {
        JournalEnv env;
        env.f.goOffline();
        const auto offline = QCoro::waitFor(env.service->downloadPdfExport({}));
        QVERIFY(!offline.success);
        QCOMPARE(offline.message, QStringLiteral("Connexion requise pour exporter PDF"));
        QCOMPARE(QCoro::waitFor(env.service->downloadExcelExport({})).message,
                 QStringLiteral("Connexion requise pour exporter Excel"));
        // Offline the export stops before any request, so the count for this path is still zero.
        QCOMPARE(env.f.backend.count("GET", "/historiques-journaux-comptables/export-pdf"), 0);

        env.f.goOnline();
        env.f.backend.on("GET", "/historiques-journaux-comptables/export-pdf",
                         ScriptedAnswer::json(422, QJsonObject{{"message", "Période trop longue"}}));
        QCOMPARE(QCoro::waitFor(env.service->downloadPdfExport({})).message, QStringLiteral("Période trop longue"));
        // This body is not JSON and has no message to show, so the fixed text for the export is
        // used, and "boom" never reaches the user.
        env.f.backend.on("GET", "/historiques-journaux-comptables/export-excel",
                         ScriptedAnswer::raw(500, "boom"));
        QCOMPARE(QCoro::waitFor(env.service->downloadExcelExport({})).message, QStringLiteral("Erreur lors de l'export Excel"));
        // Scripting the same path again replaces the earlier 422, so the next call gets a
        // document.
        env.f.backend.on("GET", "/historiques-journaux-comptables/export-pdf",
                         ScriptedAnswer::raw(200, "%PDF-1.7 journal", "application/pdf"));
        HistoriqueJournauxComptableApiService::Filters filters;
        filters.typeOperation = QStringLiteral("sortie");
        const auto pdf = QCoro::waitFor(env.service->downloadPdfExport(filters));
        QVERIFY(pdf.success);
        QCOMPARE(pdf.data, QByteArray("%PDF-1.7 journal"));
        // The refused export was recorded under the same path, hence the last request. It carries
        // the filters but no page, since an export is not paged.
        const auto request = env.f.backend.requestsTo("GET", "/historiques-journaux-comptables/export-pdf").last();
        QCOMPARE(request.query.queryItemValue("type_operation"), QStringLiteral("sortie"));
        QVERIFY(!request.query.hasQueryItem("page"));
    }
};

TAVELO_TEST(HistoriqueJournauxServiceTest)
#include "historique_journaux_service_test.moc"
