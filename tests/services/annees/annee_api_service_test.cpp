/*
 * Tests the school year service and the sync engine together, on a local SQL database and a
 * scripted back end. A typical test writes through the service, runs the syncAnnees step and then
 * checks the result map, the requests sent and the row in annees. Offline writes wait in the local
 * table; the step sends them and leaves the row synced or in error. Apart from the parser test,
 * each test builds its own Env and YearsFixture, so rows, answers and reachability are not shared.
 * Answers must be scripted before the call that needs them.
 */
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/test_registry.h"

#include "app/database/daos/annee_dao.h"
#include "app/services/annees/annee_api_service.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;

namespace {

// The environment's own establishment, so inserted rows and scripted answers belong to the one the
// service and the run work for.
constexpr qint64 kYearsInstance = synctest::Env::kInstance;
// One fixed past time for created, updated and synced, so a test can tell that a later edit left
// synced_at alone.
const QString kSyncedAt = QStringLiteral("2024-01-01T08:00:00.000");

// A year already known to the back end.
void insertSyncedYear(synctest::Env &env, const QString &id, const QString &nom, int status)
{
    // "2023-2024" gives 2023 as the preceding year and 2024 as the current one. With no dash,
    // value(1) yields an empty string instead of reading past the list.
    const QStringList parts = nom.split(QLatin1Char('-'));
    env.db->execute(QStringLiteral("INSERT INTO annees (id, nom, annee_precedente, annee_en_cours, description, status, "
                                   "is_deleted, instance_id, mois_ids, created_at, updated_at, sync_status, synced_at) "
                                   "VALUES (?, ?, ?, ?, ?, ?, 0, ?, 'septembre', ?, ?, 'synced', ?)"),
                    {id, nom, parts.value(0), parts.value(1), nom, status, kYearsInstance, kSyncedAt, kSyncedAt,
                     kSyncedAt});
}

// A successful list with nothing in it: the pull brings in no rows, so what a test sees afterwards
// comes from its own local rows.
ScriptedAnswer emptyYearList()
{
    return ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray()).pagination(1, 50, 0));
}

// A missing row gives an empty map, whose columns read as 0, false or an empty string.
QVariantMap yearRow(synctest::Env &env, const QString &id)
{
    const auto rows = env.db->query(QStringLiteral("SELECT * FROM annees WHERE id = ?"), {id});
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

// The service and the engine of one test, on the environment's database
// and fake back end.
struct YearsFixture
{
    // Declared after env in the tests, so the engine and the service are destroyed before the
    // environment they were built from.
    explicit YearsFixture(synctest::Env &env)
        : sync(env.options())
        , years(env.options().context, env.owner.get())
    {
    }
    SyncService sync;
    AnneeApiService years;
};

} // namespace

class AnneeApiServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void parsesServerYears_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("precedente");
        QTest::addColumn<QString>("enCours");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("current");
        QTest::addColumn<QStringList>("months");
        QTest::addColumn<qint64>("tranches");
        QTest::addColumn<QList<double>>("percentages");
        const QStringList sepOct{"septembre", "octobre"};
        // Spaces around numbers are accepted, while 13 and x are dropped because they name no
        // month. That leaves 9 and 10, hence septembre and octobre. The count is absent and falls
        // back to 3.
        QTest::newRow("months as text, status 1")
            << QByteArray(R"({"id":1,"nom":"2024-2025","status":1,"mois_ids":"9, 10,13,x"})") << "2024" << "2025"
            << "2024-2025" << true << sepOct << qint64(3) << QList<double>{};
        // Numbers and numeric texts may be mixed in the list; null and 0 name no month and are
        // dropped.
        QTest::newRow("months as a mixed list")
            << QByteArray(R"({"id":1,"nom":"2024-2025","status":true,"mois_ids":[9,"10",null,0]})") << "2024" << "2025"
            << "2024-2025" << true << sepOct << qint64(3) << QList<double>{};
        // Only the number 1 and the boolean true, as in the rows above, make a year active; the
        // same digit as text does not.
        QTest::newRow("status as the text 1 is not active")
            << QByteArray(R"({"id":1,"nom":"2024-2025","status":"1"})") << "2024" << "2025" << "2024-2025" << false
            << QStringList{} << qint64(3) << QList<double>{};
        // The count is read from text as well. An unreadable percentage becomes 0.0 and is not
        // dropped, so the later ones would keep their places. The list stays at three entries
        // although the count says 4.
        QTest::newRow("count as text, percentages mixed")
            << QByteArray(R"({"id":1,"nom":"2024-2025","nombre_tranches":"4","pourcentages_tranches":[30,"40.5","a"]})")
            << "2024" << "2025" << "2024-2025" << false << QStringList{} << qint64(4) << QList<double>{30.0, 40.5, 0.0};
        // A count that cannot be read gives the same default of 3 as an absent one.
        QTest::newRow("count not a number") << QByteArray(R"({"id":1,"nom":"2024-2025","nombre_tranches":"x"})")
                                            << "2024" << "2025" << "2024-2025" << false << QStringList{} << qint64(3)
                                            << QList<double>{};
        // Without a dash the whole name is taken as the current year and the preceding one stays
        // empty.
        QTest::newRow("name without dash") << QByteArray(R"({"id":1,"nom":"2025"})") << "" << "2025" << "2025" << false
                                           << QStringList{} << qint64(3) << QList<double>{};
        // The description normally repeats the name; an empty name gets a fixed label instead.
        QTest::newRow("empty name") << QByteArray(R"({"id":1,"nom":""})") << "" << "" << "Année scolaire" << false
                                    << QStringList{} << qint64(3) << QList<double>{};
    }
    void parsesServerYears()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, precedente);
        QFETCH(QString, enCours);
        QFETCH(QString, description);
        QFETCH(bool, current);
        QFETCH(QStringList, months);
        QFETCH(qint64, tranches);
        QFETCH(QList<double>, percentages);
        const std::optional<Annee> annee = AnneeApiService::parseAnneeFromApi(QJsonDocument::fromJson(json).object());
        QVERIFY(annee.has_value());
        // The back end sends a number, but ids are text locally, where the temporary ones share
        // the column with those of the back end.
        QCOMPARE(annee->id, std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(annee->anneePrecedente, precedente);
        QCOMPARE(annee->anneeEnCours, enCours);
        QCOMPARE(annee->description, description);
        QCOMPARE(annee->isCurrent, current);
        QCOMPARE(annee->selectedMonths, months);
        QCOMPARE(annee->nombreTranches, tranches);
        QCOMPARE(annee->pourcentagesTranches, percentages);
        QVERIFY(!annee->isDeleted);
    }

    // Made offline with its instalments: read back as written (negative
    // temporary id), then sent as one creation carrying them; the local row
    // becomes the server's, with nothing left behind.
    void offlineInstalmentYearReadsBackAndIsCreatedOnce()
    {
        synctest::Env env;
        YearsFixture f(env);
        // Reachability is set by hand and decides the path: from here the service must write
        // locally without sending anything.
        env.connectivity->markServerUnreachable();
        const QList<double> quarters{25, 25, 25, 25};
        const QVariantMap created =
            QCoro::waitFor(f.years.createAnnee(std::nullopt, QStringLiteral("2025-2026"), {10, 11},
                                               QStringLiteral("tranche"), 4, quarters));
        QCOMPARE(created.value("success").toBool(), true);
        QCOMPARE(created.value("pendingSync").toBool(), true);
        QCOMPARE(created.value("message").toString(),
                 QStringLiteral("Année créée localement (sera synchronisée quand en ligne)"));
        const QString localId = created.value("data").toMap().value("id").toString();
        // Temporary ids are negative, so they cannot be mistaken for the positive ids the back end
        // hands out.
        QVERIFY2(localId.toLongLong() < 0, qPrintable(localId));

        const QVariantMap page = QCoro::waitFor(f.years.getAnnees(30));
        const QVariantList items = page.value("data").toList();
        QCOMPARE(items.size(), 1);
        const QVariantMap item = items.first().toMap();
        QCOMPARE(item.value("modalite_paiement").toString(), QStringLiteral("tranche"));
        QCOMPARE(item.value("nombre_tranches").toLongLong(), 4);
        QCOMPARE(item.value("pourcentages_tranches").toList(), (QVariantList{25.0, 25.0, 25.0, 25.0}));
        // The call names no establishment, yet the row has one: it comes from the environment's
        // current scope. writesNeedAnEstablishment covers the case where the scope has none.
        QCOMPARE(item.value("instance_id").toLongLong(), kYearsInstance);
        const auto stored = QCoro::waitFor(f.years.dao().byId(localId));
        QVERIFY(stored.has_value());
        QCOMPARE(stored->modalitePaiement, QStringLiteral("tranche"));
        QCOMPARE(stored->pourcentagesTranches, quarters);
        // Months go in as the numbers 10 and 11 and are kept as names; the request body checked
        // further down turns them back into numbers.
        QCOMPARE(stored->selectedMonths, (QStringList{"octobre", "novembre"}));

        env.connectivity->markServerReachable();
        env.backend.on("GET", "/annees", emptyYearList());
        // The answer carries only the id, the name and the establishment. The payment mode and
        // percentages checked at the end must therefore survive from the local row when it takes
        // the id 900.
        env.backend.on("POST", "/annees",
                       ScriptedAnswer::json(201, Envelope().success(true).data(QJsonObject{
                                                     {"id", 900}, {"nom", "2025-2026"}, {"instance_id", kYearsInstance}})));
        QVERIFY(QCoro::waitFor(f.sync.runStepExclusive(QStringLiteral("syncAnnees"))));

        const auto posts = env.backend.requestsTo("POST", "/annees");
        QCOMPARE(posts.size(), 1);
        const QJsonObject body = posts.first().json().toObject();
        QCOMPARE(body.value("nom").toString(), QStringLiteral("2025-2026"));
        QCOMPARE(body.value("selectedMonths").toArray(), (QJsonArray{10, 11}));
        QCOMPARE(body.value("modalite_paiement").toString(), QStringLiteral("tranche"));
        QCOMPARE(body.value("nombre_tranches").toInt(), 4);
        QCOMPARE(body.value("pourcentages_tranches").toArray(), (QJsonArray{25, 25, 25, 25}));
        // The creation already carries the instalments, so no update may follow it.
        QCOMPARE(env.backend.count("PUT", "/annees/{}"), 0);
        // The temporary row has to become row 900, not stay beside it.
        QCOMPARE(env.db->queryValue("SELECT COUNT(*) FROM annees").toInt(), 1);
        const QVariantMap row = yearRow(env, QStringLiteral("900"));
        QCOMPARE(row.value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(row.value("modalite_paiement").toString(), QStringLiteral("tranche"));
        QCOMPARE(AnneeDao::percentagesOf(row.value("pourcentages_tranches")), quarters);
    }

    // Online, the create goes out at once through the engine, and the one
    // row left carries the server's id.
    void onlineCreateLeavesOneServerRow()
    {
        synctest::Env env;
        YearsFixture f(env);
        env.backend.on("POST", "/annees",
                       ScriptedAnswer::json(201, Envelope().success(true).message("Créée").data(QJsonObject{
                                                     {"id", 901}, {"nom", "2026-2027"}, {"instance_id", kYearsInstance}})));
        // No step is run by the test here: the POST has to go out within this call.
        const QVariantMap created =
            QCoro::waitFor(f.years.createAnnee(std::nullopt, QStringLiteral("2026 - 2027"), {9}));
        QCOMPARE(created.value("success").toBool(), true);
        // False means the back end has confirmed the year and nothing is left to send.
        QCOMPARE(created.value("pendingSync").toBool(), false);
        // This is the back end's own message, where the offline path gives a fixed local text.
        QCOMPARE(created.value("message").toString(), QStringLiteral("Créée"));
        QCOMPARE(env.backend.count("POST", "/annees"), 1);
        QCOMPARE(env.db->queryValue("SELECT COUNT(*) FROM annees").toInt(), 1);
        QCOMPARE(yearRow(env, QStringLiteral("901")).value("sync_status").toString(), QStringLiteral("synced"));
    }

    // Activated offline: said to be kept only because the mark is stored;
    // the next run tells the back end once, and the mark goes.
    void offlineActivationIsReplayed()
    {
        synctest::Env env;
        YearsFixture f(env);
        // Year 10 starts as the active one, so the test can also see it lose that status when 11
        // is activated.
        insertSyncedYear(env, QStringLiteral("10"), QStringLiteral("2023-2024"), 1);
        insertSyncedYear(env, QStringLiteral("11"), QStringLiteral("2024-2025"), 0);
        env.connectivity->markServerUnreachable();
        const QVariantMap activated = QCoro::waitFor(f.years.activeAnnee(11));
        QCOMPARE(activated.value("success").toBool(), true);
        QCOMPARE(activated.value("message").toString(),
                 QStringLiteral("Année activée localement (sera synchronisée quand en ligne)"));
        // The status alone could not tell a change made here from one the back end already knows;
        // this mark is what the next run works from.
        QCOMPARE(yearRow(env, "11").value("activation_pending").toInt(), 1);
        QCOMPARE(yearRow(env, "11").value("status").toInt(), 1);
        // A single year is active at a time, and the local change has to keep to that before the
        // back end hears of it.
        QCOMPARE(yearRow(env, "10").value("status").toInt(), 0);
        QCOMPARE(env.backend.count("POST", "/annees/{}/active"), 0);

        env.connectivity->markServerReachable();
        // The list still shows the old state, 10 active and 11 not. Year 11 must nevertheless end
        // the run active, so the pull must not undo an activation that is waiting.
        env.backend.on("GET", "/annees",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{
                                                     QJsonObject{{"id", 10}, {"nom", "2023-2024"}, {"status", 1}},
                                                     QJsonObject{{"id", 11}, {"nom", "2024-2025"}, {"status", 0}}})
                                                     .pagination(1, 50, 2)));
        // Scripted so that an update gets an answer if the run sends one; the test does not count
        // them.
        env.backend.on("PUT", "/annees/{}", ScriptedAnswer::json(200, Envelope().success(true)));
        env.backend.on("POST", "/annees/{}/active",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{
                                                     {"id", 11}, {"nom", "2024-2025"}, {"status", true}})));
        QVERIFY(QCoro::waitFor(f.sync.runStepExclusive(QStringLiteral("syncAnnees"))));
        // The first count is for year 11, the second for any id. Both being 1 proves that no other
        // year was activated.
        QCOMPARE(env.backend.count("POST", "/annees/11/active"), 1);
        QCOMPARE(env.backend.count("POST", "/annees/{}/active"), 1);
        const QVariantMap row = yearRow(env, "11");
        QCOMPARE(row.value("activation_pending").toInt(), 0);
        QCOMPARE(row.value("status").toInt(), 1);
        QCOMPARE(row.value("sync_status").toString(), QStringLiteral("synced"));

        // Emptying the record lets the second run be counted from zero.
        env.backend.clearRequests();
        QVERIFY(QCoro::waitFor(f.sync.runStepExclusive(QStringLiteral("syncAnnees"))));
        QCOMPARE(env.backend.count("POST", "/annees/{}/active"), 0);
    }

    // Made and activated offline: the run creates the year, then activates
    // it under the id the back end gave it (the local id never reaches the
    // back end). A creation refused leaves the row in error and sends no
    // activation, then or later.
    void offlineYearActivatedOfflineFollowsItsCreation_data()
    {
        QTest::addColumn<int>("createStatus");
        QTest::newRow("created") << 201;
        QTest::newRow("creation refused") << 422;
    }
    void offlineYearActivatedOfflineFollowsItsCreation()
    {
        QFETCH(int, createStatus);
        synctest::Env env;
        YearsFixture f(env);
        insertSyncedYear(env, QStringLiteral("10"), QStringLiteral("2023-2024"), 1);
        env.connectivity->markServerUnreachable();
        const QVariantMap created = QCoro::waitFor(f.years.createAnnee(std::nullopt, QStringLiteral("2025-2026"), {9, 10}));
        QCOMPARE(created.value("pendingSync").toBool(), true);
        const QString localId = created.value("data").toMap().value("id").toString();
        QVERIFY2(localId.toLongLong() < 0, qPrintable(localId));
        // The activation is accepted for the temporary id too; the mark stays on that row until
        // the year has a real id.
        const QVariantMap activated = QCoro::waitFor(f.years.activeAnnee(localId.toLongLong()));
        QCOMPARE(activated.value("success").toBool(), true);
        QCOMPARE(yearRow(env, localId).value("activation_pending").toInt(), 1);

        env.connectivity->markServerReachable();
        env.backend.on("GET", "/annees", emptyYearList());
        env.backend.on("PUT", "/annees/{}", ScriptedAnswer::json(200, Envelope().success(true)));
        if (createStatus == 201)
            env.backend.on("POST", "/annees",
                           ScriptedAnswer::json(201, Envelope().success(true).data(QJsonObject{
                                                         {"id", 950}, {"nom", "2025-2026"}, {"status", 0},
                                                         {"instance_id", kYearsInstance}})));
        else
            env.backend.on("POST", "/annees", ScriptedAnswer::json(createStatus, Envelope().success(false).message(
                                                                                     "Année déjà existante")));
        // Scripted in the refused case as well, so an activation sent by mistake would be answered
        // and then show up in the list of posts.
        env.backend.on("POST", "/annees/{}/active",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{
                                                     {"id", 950}, {"nom", "2025-2026"}, {"status", true}})));
        // The step returns true even when the creation is refused: a refusal belongs to the row
        // and does not fail the run.
        QVERIFY(QCoro::waitFor(f.sync.runStepExclusive(QStringLiteral("syncAnnees"))));

        // The order is part of the check. The paths are cut after the API root, so the lists below
        // can be written as plain routes.
        QStringList posts;
        for (const auto &request : env.backend.requests())
            if (request.method == QLatin1String("POST"))
                posts << request.path.mid(testsupport::FakeBackend::apiRoot().size());
        if (createStatus == 201) {
            // The activation names 950, the id from the creation's answer, so it can only follow
            // the creation.
            QCOMPARE(posts, (QStringList{"/annees", "/annees/950/active"}));
            // The row has moved to 950 and nothing may remain under the temporary id.
            QCOMPARE(env.db->queryValue("SELECT COUNT(*) FROM annees WHERE id = ?", {localId}).toInt(), 0);
            const QVariantMap row = yearRow(env, "950");
            QCOMPARE(row.value("sync_status").toString(), QStringLiteral("synced"));
            QCOMPARE(row.value("status").toInt(), 1);
            QCOMPARE(row.value("activation_pending").toInt(), 0);
        } else {
            QCOMPARE(posts, QStringList{"/annees"});
            // A refused year keeps its temporary id, so it can still be found and its error read
            // through that id.
            const QVariantMap row = yearRow(env, localId);
            QCOMPARE(row.value("sync_status").toString(), QStringLiteral("error"));
            QVERIFY(f.sync.lastErrorForLocalId(localId).has_value());
        }

        // Nothing of it goes out again.
        env.backend.clearRequests();
        QVERIFY(QCoro::waitFor(f.sync.runStepExclusive(QStringLiteral("syncAnnees"))));
        // In the created case nothing is waiting any more; in the refused case the row in error
        // must not be tried again.
        QCOMPARE(env.backend.requestsTo("POST", "/annees").size() + env.backend.count("POST", "/annees/{}/active"), 0);
    }

    // A listed year that names no establishment is filed under the one the
    // run works for (the list was asked for it), never left without one.
    void pulledYearWithoutEstablishmentIsTheRuns()
    {
        synctest::Env env;
        YearsFixture f(env);
        // The year comes without an instance_id and with its months as numbers, so the row checked
        // below shows what the pull fills in and converts.
        env.backend.on("GET", "/annees",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{
                                                     QJsonObject{{"id", 30}, {"nom", "2019-2020"}, {"mois_ids", "9,10"}}})
                                                     .pagination(1, 50, 1)));
        QVERIFY(QCoro::waitFor(f.sync.runStepExclusive(QStringLiteral("syncAnnees"))));
        const auto lists = env.backend.requestsTo("GET", "/annees");
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.first().query.queryItemValue("per_page"), QStringLiteral("50"));
        // The request itself is limited to one establishment, which is why a year without one can
        // be filed there.
        QCOMPARE(lists.first().query.queryItemValue("instance_id"), QString::number(kYearsInstance));
        const QVariantMap row = yearRow(env, "30");
        QCOMPARE(row.value("instance_id").toLongLong(), kYearsInstance);
        // Stored as month names joined by commas, where the back end sent "9,10".
        QCOMPARE(row.value("mois_ids").toString(), QStringLiteral("septembre,octobre"));
        QCOMPARE(row.value("sync_status").toString(), QStringLiteral("synced"));
    }

    // A year the back end confirmed, edited offline, stays confirmed: the
    // run updates it under its id even when no pull lists it, and never
    // creates it a second time.
    void editedConfirmedYearIsUpdatedNotCreated()
    {
        synctest::Env env;
        YearsFixture f(env);
        insertSyncedYear(env, QStringLiteral("14"), QStringLiteral("2024-2025"), 0);
        env.connectivity->markServerUnreachable();
        const QVariantMap updated = QCoro::waitFor(f.years.updateAnnee(14, QStringLiteral("2024-2025"), {9, 10, 11}));
        QCOMPARE(updated.value("pendingSync").toBool(), true);
        const QVariantMap edited = yearRow(env, "14");
        QCOMPARE(edited.value("sync_status").toString(), QStringLiteral("pending"));
        // The edit sets the row to pending but keeps synced_at, the trace that the back end
        // already knows this year.
        QCOMPARE(edited.value("synced_at").toString(), kSyncedAt);

        env.connectivity->markServerReachable();
        env.backend.on("GET", "/annees", emptyYearList());
        env.backend.on("PUT", "/annees/{}", ScriptedAnswer::json(200, Envelope().success(true)));
        // A creation would succeed here and return a new id, so one sent by mistake shows in the
        // POST count.
        env.backend.on("POST", "/annees", ScriptedAnswer::json(201, Envelope().success(true).data(QJsonObject{
                                                                        {"id", 960}, {"nom", "2024-2025"}})));
        QVERIFY(QCoro::waitFor(f.sync.runStepExclusive(QStringLiteral("syncAnnees"))));
        const auto puts = env.backend.requestsTo("PUT", "/annees/14");
        QCOMPARE(puts.size(), 1);
        // The body carries the three months of the offline edit, not the single one the row was
        // inserted with.
        QCOMPARE(puts.first().json().toObject().value("selectedMonths").toArray(), (QJsonArray{9, 10, 11}));
        QCOMPARE(env.backend.count("POST", "/annees"), 0);
        QCOMPARE(yearRow(env, "14").value("sync_status").toString(), QStringLiteral("synced"));
    }

    // A refusal is an error kept on the row, reported as a failure and not
    // sent again by the next run.
    void refusalsStayOnTheRow_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::newRow("403 on delete") << "delete" << 403;
        QTest::newRow("422 on create") << "create" << 422;
    }
    void refusalsStayOnTheRow()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        synctest::Env env;
        YearsFixture f(env);
        env.backend.on("GET", "/annees", emptyYearList());
        // The same refusal serves both operations; only the status code differs.
        const auto refusal = ScriptedAnswer::json(
            status, Envelope().success(false).message("Refusé").errors({{"nom", QJsonArray{"Refusé"}}}));
        QVariantMap result;
        QString id;
        QString method;
        QString route;
        if (operation == QLatin1String("delete")) {
            // The delete needs a year the back end knows, because only such a year leads to a
            // request.
            insertSyncedYear(env, QStringLiteral("12"), QStringLiteral("2022-2023"), 0);
            env.backend.on("DELETE", "/annees/{}", refusal);
            result = QCoro::waitFor(f.years.deleteAnnee(12));
            id = QStringLiteral("12");
            method = QStringLiteral("DELETE");
            route = QStringLiteral("/annees/12");
        } else {
            env.backend.on("POST", "/annees", refusal);
            result = QCoro::waitFor(f.years.createAnnee(std::nullopt, QStringLiteral("2027-2028"), {9}));
            // The id is given locally and the creation was refused, so it is read back from the
            // only row in the table.
            id = env.db->queryValue("SELECT id FROM annees").toString();
            method = QStringLiteral("POST");
            route = QStringLiteral("/annees");
        }
        QCOMPARE(result.value("success").toBool(), false);
        // False here together with a failed result means refused, whereas an offline write reports
        // success with pendingSync true.
        QCOMPARE(result.value("pendingSync").toBool(), false);
        QCOMPARE(result.value("message").toString(), QStringLiteral("Refusé"));
        QCOMPARE(env.backend.count(method, route), 1);
        // Even a refused deletion leaves its row in the table, where the error can be seen.
        QCOMPARE(yearRow(env, id).value("sync_status").toString(), QStringLiteral("error"));

        QVERIFY(QCoro::waitFor(f.sync.runStepExclusive(QStringLiteral("syncAnnees"))));
        // The count includes the first attempt, so staying at 1 means the run sent nothing more.
        QCOMPARE(env.backend.count(method, route), 1);
        QCOMPARE(yearRow(env, id).value("sync_status").toString(), QStringLiteral("error"));
    }

    // Offline pages come from the local table with the same paging.
    void offlinePagesFollowTheSamePaging_data()
    {
        QTest::addColumn<int>("years");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("lastPage");
        // With 30 to a page, 45 years fill two pages and page 2 holds 45 - 30 = 15.
        QTest::newRow("45 at 30, page 2") << 45 << 2 << 15 << 2;
        // A page past the end is empty but still a success, and it reports the true last page, 2.
        QTest::newRow("45 at 30, page 3") << 45 << 3 << 0 << 2;
        // With no years at all the last page is 0, not 1.
        QTest::newRow("none") << 0 << 1 << 0 << 0;
    }
    void offlinePagesFollowTheSamePaging()
    {
        QFETCH(int, years);
        QFETCH(int, page);
        QFETCH(int, items);
        QFETCH(int, lastPage);
        synctest::Env env;
        YearsFixture f(env);
        // Ids run from 100 and names from 1980-1981, so each row has its own id and its own name.
        for (int i = 0; i < years; ++i)
            insertSyncedYear(env, QString::number(100 + i), QStringLiteral("%1-%2").arg(1980 + i).arg(1981 + i), 0);
        env.connectivity->markServerUnreachable();
        const QVariantMap answer = QCoro::waitFor(f.years.getAnnees(30, page));
        QCOMPARE(answer.value("success").toBool(), true);
        QCOMPARE(answer.value("data").toList().size(), items);
        const QVariantMap pagination = answer.value("pagination").toMap();
        // The requested page is given back as asked, even past the end.
        QCOMPARE(pagination.value("current_page").toInt(), page);
        QCOMPARE(pagination.value("last_page").toInt(), lastPage);
        QCOMPARE(pagination.value("total").toInt(), years);
        // Once the back end is marked unreachable, the read must not try it at all.
        QCOMPARE(env.backend.count("GET", "/annees"), 0);
    }

    // The typed reads of the list screen: the back end's page is stored
    // locally and read back in the same paging; a refusal stays a refusal
    // (never answered from local rows); no back end is an answer to read
    // locally.
    void typedPagesForTheListScreen()
    {
        synctest::Env env;
        YearsFixture f(env);
        env.backend.on("GET", "/annees",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{
                                                     QJsonObject{{"id", 21}, {"nom", "2024-2025"}, {"status", 1},
                                                                 {"modalite_paiement", "tranche"},
                                                                 {"pourcentages_tranches", QJsonArray{50, 50}}},
                                                     QJsonObject{{"id", 22}, {"nom", "2025-2026"}}})
                                                     .pagination(1, 30, 2)));
        // The arguments are 30 to a page, page 1, an empty search and one further value left
        // unset.
        const RestResult<Page<Annee>> page = QCoro::waitFor(f.years.serverPage(30, 1, QString(), std::nullopt));
        QVERIFY(page.ok());
        QCOMPARE(page.value->items.size(), 2);
        QCOMPARE(page.value->total, qint64(2));
        QCOMPARE(page.value->items.first().pourcentagesTranches, (QList<double>{50, 50}));
        QCOMPARE(env.backend.requestsTo("GET", "/annees").first().query.queryItemValue("instance_id"),
                 QString::number(kYearsInstance));
        // Reading a page from the back end also stores its years as synced rows, which the local
        // reads below rely on.
        QCOMPARE(yearRow(env, "21").value("sync_status").toString(), QStringLiteral("synced"));
        // One year to a page, page 2: a single item out of a total of 2, which makes 2 pages.
        const Page<Annee> local = QCoro::waitFor(f.years.localPage(1, 2, QString(), std::nullopt));
        QCOMPARE(local.items.size(), 1);
        QCOMPARE(local.total, qint64(2));
        QCOMPARE(local.lastPage, 2);
        // The text must match as a whole: 2024-2025 contains 2025 but not "2025-20", so only year
        // 22 is left.
        const Page<Annee> searched = QCoro::waitFor(f.years.localPage(30, 1, QStringLiteral("2025-20"), std::nullopt));
        QCOMPARE(searched.items.size(), 1);
        QCOMPARE(searched.items.first().id, std::optional<QString>(QStringLiteral("22")));

        // From here the same route answers 403 in place of the list above.
        env.backend.on("GET", "/annees", ScriptedAnswer::json(403, Envelope().success(false)));
        const RestResult<Page<Annee>> refused = QCoro::waitFor(f.years.serverPage(30, 1, QString(), std::nullopt));
        // Years 21 and 22 are in the local table by now, so this shows that a refusal is not
        // covered up with local rows.
        QVERIFY(!refused.ok());
        const WriteOutcome judged = WriteOutcome::fromResultMap(refused.failure);
        QVERIFY(judged.refused());
        QCOMPARE(judged.status, 403);
        // The scripted refusal has no message, so this text comes from the application.
        QCOMPARE(refused.failure.value("message").toString(), QStringLiteral("Accès refusé à cette école"));

        env.connectivity->markServerUnreachable();
        env.backend.clearRequests();
        const RestResult<Page<Annee>> unreachable = QCoro::waitFor(f.years.serverPage(30, 1, QString(), std::nullopt));
        QVERIFY(!unreachable.ok());
        // For a read, this outcome tells the caller to turn to localPage, unlike the refusal
        // above.
        QVERIFY(WriteOutcome::fromResultMap(unreachable.failure).keptLocally());
        QCOMPARE(env.backend.count("GET", "/annees"), 0);
    }

    // Without an establishment nothing is written or sent: no year is filed
    // under an establishment the user does not have.
    void writesNeedAnEstablishment()
    {
        synctest::Env env;
        YearsFixture f(env);
        insertSyncedYear(env, QStringLiteral("13"), QStringLiteral("2021-2022"), 0);
        // The row was inserted with an establishment. It is removed here and the scope emptied
        // next, so neither can supply one for the writes below.
        env.db->execute(QStringLiteral("UPDATE annees SET instance_id = NULL"));
        env.scope.switchTo(std::nullopt);
        const QVariantMap created = QCoro::waitFor(f.years.createAnnee(std::nullopt, QStringLiteral("2030-2031"), {9}));
        QCOMPARE(created.value("success").toBool(), false);
        const QVariantMap activated = QCoro::waitFor(f.years.activeAnnee(13));
        QCOMPARE(activated.value("success").toBool(), false);
        // Only the row inserted above is there: the failed creation left nothing behind.
        QCOMPARE(env.db->queryValue("SELECT COUNT(*) FROM annees").toInt(), 1);
        // The activation has to fail before it touches the local status.
        QCOMPARE(yearRow(env, "13").value("status").toInt(), 0);
        QCOMPARE(env.backend.requestsTo("POST", "/annees").size() + env.backend.count("POST", "/annees/{}/active"), 0);
    }
};

TAVELO_TEST(AnneeApiServiceTest)
#include "annee_api_service_test.moc"
