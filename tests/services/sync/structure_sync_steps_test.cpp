/*
 * Runs single steps of SyncService against a scripted back end and a database, both held by a
 * synctest::Env, then checks the requests that went out and the rows that stayed. The tests of a
 * step share one path: insert rows, script an answer per route, build the service from
 * env.options(), run the step by name, compare. Rows and answers have to be in place before the
 * step is waited on. Each test function call builds its own Env, so rows, recorded requests and a
 * switched establishment do not carry over.
 */
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/test_registry.h"

#include "app/services/sync/annee_sync_step.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

// The three times are ordered kOld < kServerAt < kNewer, a year or more apart, so the order holds
// whatever zone the two texts without "Z" are read in. A row stamped kNewer is a local edit later
// than the server's copy.
const QString kOld = QStringLiteral("2024-01-01T08:00:00.000");
const QString kNewer = QStringLiteral("2031-01-01T08:00:00.000");
const QString kServerAt = QStringLiteral("2030-01-01T08:00:00.000Z");
constexpr qint64 kInstance = synctest::Env::kInstance;

// Columns named here in the tests only.
void insert(synctest::Env &env, const QString &table, QVariantMap row)
{
    // The map is taken by value, so the caller's copy stays as it was. A time given by the caller
    // is written back unchanged, and a missing one becomes kOld.
    row.insert(QStringLiteral("created_at"), row.value(QStringLiteral("created_at"), kOld));
    row.insert(QStringLiteral("updated_at"), row.value(QStringLiteral("updated_at"), kOld));
    // The default makes a row part of the push; rows that only serve as references pass "synced"
    // to stay out of it.
    if (!row.contains(QStringLiteral("sync_status")))
        row.insert(QStringLiteral("sync_status"), QStringLiteral("pending"));
    QStringList marks;
    QVariantList values;
    // A QVariantMap iterates in key order and keys() returns that same order, so the values line
    // up with the column names in the statement below.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        marks << QStringLiteral("?");
        values << it.value();
    }
    // Table and column names have to go into the SQL text because placeholders bind values only;
    // the values themselves are bound.
    env.db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    values);
}

// The total handed to the pagination is the item count, so two items give pagination(1, 50, 2) and
// an empty list gives a total of 0.
ScriptedAnswer listOf(const QJsonArray &items)
{
    return ScriptedAnswer::json(200, Envelope().success(true).data(items).pagination(1, 50, int(items.size())));
}

// Without an argument the data is a JSON null: the tests use this for PUT and DELETE, where the
// step has to settle the row without getting it back.
ScriptedAnswer ok(const QJsonValue &data = QJsonValue())
{
    return ScriptedAnswer::json(200, Envelope().success(true).data(data));
}

// The id is a QVariant because the tests look rows up by text, such as "45", as well as by number,
// such as -4.
QString status(synctest::Env &env, const QString &table, const QVariant &id)
{
    return env.db->queryValue(QStringLiteral("SELECT sync_status FROM %1 WHERE id = ?").arg(table), {id}).toString();
}

int count(synctest::Env &env, const QString &sql, const QVariantList &params = {})
{
    return env.db->queryValue(sql, params).toInt();
}

// Gives entries such as "GET /annees" in the order the backend lists its requests, which lets a
// test check what came last.
QStringList routesOf(const synctest::Env &env)
{
    QStringList out;
    for (const RecordedRequest &r : env.backend.requests())
        out << r.method + QLatin1Char(' ') + r.route;
    return out;
}

} // namespace

class StructureSyncStepsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows fix three rules: case is ignored, a name that is not a known French month leaves no
    // gap or placeholder, and the result follows the input without sorting or merging.
    void monthNamesMapToIds_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("lower case") << QStringList{"janvier", "mars"} << QList<int>{1, 3};
        QTest::newRow("capitals") << QStringList{"Janvier", "MARS"} << QList<int>{1, 3};
        // "AOÛT" has an accented capital, so folding ASCII letters alone would lose month 8.
        QTest::newRow("accents") << QStringList{"Février", "AOÛT", "décembre"} << QList<int>{2, 8, 12};
        // Three names give one id: the English "january" is dropped just like "Brumaire".
        QTest::newRow("unknown dropped") << QStringList{"janvier", "Brumaire", "january"} << QList<int>{1};
        QTest::newRow("order and repeats kept") << QStringList{"juin", "mai", "juin"} << QList<int>{6, 5, 6};
        QTest::newRow("none") << QStringList{} << QList<int>{};
    }
    void monthNamesMapToIds()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, ids);
        QCOMPARE(AnneeSyncStep::convertMonthNamesToIds(names), ids);
    }

    // A year the back end never confirmed is created there (never sent as
    // an update it cannot know); a year it knows is updated, even when a
    // local edit cleared its synced_at.
    void yearPushCreatesOnlyWhatTheServerNeverHad_data()
    {
        // The first three columns describe the starting state; method is the one request expected,
        // and finalId is the id the year must have after the run.
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("everSynced");
        QTest::addColumn<bool>("listedByServer");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("finalId");
        QTest::newRow("negative id") << "-5" << false << false << "POST" << "900";
        // A positive number is not enough to count as a server id: with no synced_at and no
        // listing, this year is created like the negative one.
        QTest::newRow("local id never confirmed") << "24010112000007" << false << false << "POST" << "900";
        QTest::newRow("id that is not a number") << "tmp-1" << false << false << "POST" << "900";
        // These last two rows separate the two proofs that the server knows a year: 42 has no
        // synced_at but is listed, 43 is not listed but has a synced_at. Either one alone leads to
        // a PUT.
        QTest::newRow("server year edited here") << "42" << false << true << "PUT" << "42";
        QTest::newRow("confirmed year") << "43" << true << false << "PUT" << "43";
    }
    void yearPushCreatesOnlyWhatTheServerNeverHad()
    {
        QFETCH(QString, id);
        QFETCH(bool, everSynced);
        QFETCH(bool, listedByServer);
        QFETCH(QString, method);
        QFETCH(QString, finalId);
        synctest::Env env;
        // The months are stored as names, in mixed case and with one unknown, so the body sent has
        // to be converted. The kNewer time makes this edit later than the listed copy stamped
        // kServerAt, which therefore must not replace it.
        insert(env, "annees", {{"id", id}, {"nom", "2024-2025"}, {"annee_precedente", "2024"}, {"annee_en_cours", "2025"},
                               {"description", "2024-2025"}, {"instance_id", kInstance}, {"is_deleted", 0},
                               {"mois_ids", "Janvier,MARS,Brumaire"}, {"updated_at", kNewer},
                               {"synced_at", everSynced ? QVariant(kOld) : QVariant()}});
        // Two tables point at the year through annee_id. Their rows are already synced, so a
        // change in them comes from the year's new id and not from a push of their own.
        insert(env, "frais_fournitures", {{"id", 1}, {"nom", "Cahiers"}, {"montant", 5000}, {"instance_id", kInstance},
                                          {"annee_id", id}, {"sync_status", "synced"}});
        insert(env, "planification_evaluations",
               {{"id", 2}, {"type", "evaluation"}, {"date_prevue", "2025-01-10"}, {"classe_id", 1}, {"matiere_id", 1},
                {"session", "1er_trimetre"}, {"annee_id", id}, {"instance_id", kInstance}, {"sync_status", "synced"}});
        QJsonArray listed;
        if (listedByServer)
            listed.append(QJsonObject{{"id", id.toLongLong()}, {"nom", "2024-2025"}, {"instance_id", kInstance},
                                      {"updated_at", kServerAt}});
        env.backend.on("GET", "/annees", listOf(listed));
        // The created year comes back as 900 with its months as numbers, "1,3", while the local
        // column holds names; the step has to translate them before storing.
        env.backend.on("POST", "/annees", ScriptedAnswer::json(201, Envelope().success(true).data(QJsonObject{
            {"id", 900}, {"nom", "2024-2025"}, {"instance_id", kInstance}, {"mois_ids", "1,3"}})));
        env.backend.on("PUT", "/annees/{}", ok());

        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncAnnees"))));

        // The path for a PUT carries the id, as in "/annees/42", while a POST goes to the bare
        // list route.
        const auto sent = env.backend.requestsTo(method, method == "POST" ? "/annees" : "/annees/" + id);
        QCOMPARE(sent.size(), 1);
        // The opposite request must be absent: for "-5" no PUT to "/annees/-5", for "42" no POST
        // to "/annees".
        QCOMPARE(env.backend.count(method == "POST" ? "PUT" : "POST", method == "POST" ? "/annees/" + id : "/annees"), 0);
        QCOMPARE(sent.first().json().toObject().value("nom").toString(), QStringLiteral("2024-2025"));
        // "Janvier,MARS,Brumaire" goes out as [1, 3]: the unknown month is left out, not sent as a
        // zero or a null.
        QCOMPARE(sent.first().json().toObject().value("selectedMonths").toArray(), (QJsonArray{1, 3}));
        // One row stands for the year, under its final id, synced; every
        // reference follows it.
        QCOMPARE(count(env, "SELECT COUNT(*) FROM annees"), 1);
        QCOMPARE(status(env, "annees", finalId), QStringLiteral("synced"));
        // Only the POST answer carries mois_ids; the PUT answer has null data, so there is nothing
        // to translate back.
        if (method == QLatin1String("POST"))
            QCOMPARE(env.db->queryValue("SELECT mois_ids FROM annees").toString(), QStringLiteral("janvier,mars"));
        // Compared as text because finalId is a string. For a created year both references must
        // have moved from the temporary id to 900; for a PUT they must not have moved.
        QCOMPARE(env.db->queryValue("SELECT annee_id FROM frais_fournitures WHERE id = 1").toString(), finalId);
        QCOMPARE(env.db->queryValue("SELECT annee_id FROM planification_evaluations WHERE id = 2").toString(), finalId);
    }

    void yearDeletions()
    {
        synctest::Env env;
        // The three years differ only in id and synced_at, so these alone decide between a request
        // and a local purge.
        auto year = [&](const QString &id, bool everSynced) {
            insert(env, "annees", {{"id", id}, {"nom", "2020-2021"}, {"annee_precedente", "2020"},
                                   {"annee_en_cours", "2021"}, {"instance_id", kInstance}, {"is_deleted", 1},
                                   {"sync_status", "pending_delete"}, {"synced_at", everSynced ? QVariant(kOld) : QVariant()}});
        };
        year("44", true);             // known to the server: sent
        year("-9", false);            // temporary id: purged here
        year("24010112000007", false); // never reached the server: purged here
        // Year 44 is missing from the list and its deletion is still sent: its synced_at is enough
        // to show that the server had it.
        env.emptyList("/annees");
        env.backend.on("DELETE", "/annees/{}", ok());
        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncAnnees"))));

        QCOMPARE(env.backend.count("DELETE", "/annees/44"), 1);
        // The first count names year 44, this one takes every id under the route. Both being 1
        // proves that neither of the other two years caused a DELETE.
        QCOMPARE(env.backend.requestsTo("DELETE", "/annees/{}").size(), 1);
        // A deletion the server accepted keeps its row, marked deleted and synced, whereas the
        // purged years are really removed: one row out of three is left.
        const QVariantMap kept = env.row("annees", 44);
        QCOMPARE(kept.value("is_deleted").toInt(), 1);
        QCOMPARE(kept.value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(count(env, "SELECT COUNT(*) FROM annees"), 1);
    }

    void yearRefusalIsKeptOnTheRowAndRecorded()
    {
        synctest::Env env;
        // The sync_status falls back to "pending", and the synced_at makes this an update even
        // though the year list is empty.
        insert(env, "annees", {{"id", "45"}, {"nom", "2024-2025"}, {"annee_precedente", "2024"}, {"annee_en_cours", "2025"},
                               {"description", "Année 45"}, {"instance_id", kInstance}, {"is_deleted", 0}, {"synced_at", kOld}});
        env.emptyList("/annees");
        env.backend.on("PUT", "/annees/{}", ScriptedAnswer::json(422, Envelope().success(false).message("Nom invalide")
                                                                        .errors({{"nom", QJsonArray{"Nom invalide"}}})));
        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncAnnees"))));
        QCOMPARE(status(env, "annees", "45"), QStringLiteral("error"));
        // The recorded text is the answer's message, a line break, then each refused field as
        // "field: reason", which is why the same words appear twice.
        QCOMPARE(service.lastErrorForLocalId("45"), std::optional<QString>(QStringLiteral("Nom invalide\nnom: Nom invalide")));
        QCOMPARE(service.syncErrorLogs().first().category, QStringLiteral("annees"));
        // Not sent again as if it were only waiting.
        env.backend.clearRequests();
        // The first run's PUT was cleared from the record, so the zero below speaks of this second
        // run alone.
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncAnnees"))));
        QCOMPARE(env.backend.count("PUT", "/annees/45"), 0);
    }

    void groupCreateRefusedLinksByNameOrStaysInError()
    {
        synctest::Env env;
        // Both creations get the same refusal; they differ only in whether the server has a group
        // of that name. The membership row inserted below points at -3 to show that links follow
        // the group.
        insert(env, "groupes", {{"id", -3}, {"nom", "6ème A"}, {"instance_id", kInstance}, {"is_deleted", 0}});
        insert(env, "groupes", {{"id", -4}, {"nom", "Inconnu"}, {"instance_id", kInstance}, {"is_deleted", 0}});
        insert(env, "utilisateur_groupe", {{"id", 1}, {"utilisateur_id", 9}, {"groupe_id", -3}, {"instance_id", kInstance}});
        env.backend.on("GET", "/groupes", [](const RecordedRequest &r) {
            // The plain listing stays empty, so group 77 can reach the local table only through
            // the search by name, not through an ordinary pull.
            if (!r.query.hasQueryItem("search"))
                return listOf({});
            // Group 78 comes first with another name, so taking the first result would link
            // wrongly. "  6ÈME a " equals "6ème A" only once outer blanks and case, accented
            // letters included, are ignored. The search for "Inconnu" gets these same two rows and
            // matches neither.
            return listOf({QJsonObject{{"id", 78}, {"nom", "6ème B"}, {"instance_id", kInstance}},
                           QJsonObject{{"id", 77}, {"nom", "  6ÈME a "}, {"instance_id", kInstance}}});
        });
        env.backend.on("POST", "/groupes", ScriptedAnswer::json(422, Envelope().success(false).message("Le nom existe déjà")
                                                                    .errors({{"nom", QJsonArray{"Le nom existe déjà"}}})));
        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncGroupes"))));

        // Linking replaces the local row: -3 is gone, 77 stands in its place as synced, and the
        // membership points at 77.
        QVERIFY(env.row("groupes", -3).isEmpty());
        QCOMPARE(status(env, "groupes", 77), QStringLiteral("synced"));
        QCOMPARE(env.row("utilisateur_groupe", 1).value("groupe_id").toLongLong(), 77);
        // No server group of that name: the refusal stays on the row.
        QCOMPARE(status(env, "groupes", -4), QStringLiteral("error"));
        QVERIFY(service.lastErrorForLocalId("-4").has_value());
        // A refusal that ended in a link must leave no error behind for the old id.
        QVERIFY(!service.lastErrorForLocalId("-3").has_value());
    }

    // The subjects' pending list also holds refused rows: the push leaves
    // them alone until an edit writes them back as pending.
    void refusedSubjectIsNotResent()
    {
        synctest::Env env;
        insert(env, "matieres", {{"id", -5}, {"nom", "Latin"}, {"instance_id", kInstance}, {"is_deleted", 0}});
        env.backend.on("GET", "/matieres", [](const RecordedRequest &) { return listOf({}); });
        env.backend.on("POST", "/matieres", ScriptedAnswer::json(422, Envelope().success(false).message("Refusée")));
        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncMatieres"))));
        QCOMPARE(status(env, "matieres", -5), QStringLiteral("error"));
        // The record is not cleared in this test, so the counts add up over the three runs: 1
        // after the refusal, still 1 after the second run, 2 once the row is pending again.
        QCOMPARE(env.backend.count("POST", "/matieres"), 1);
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncMatieres"))));
        QCOMPARE(env.backend.count("POST", "/matieres"), 1);
        // Stands for the user's edit: only the status changes, which shows that the status alone
        // decides whether the row is sent.
        env.db->execute(QStringLiteral("UPDATE matieres SET sync_status = 'pending' WHERE id = -5"), {});
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncMatieres"))));
        QCOMPARE(env.backend.count("POST", "/matieres"), 2);
    }

    // The establishment changes while a family step waits on the back end:
    // the answer, meant for the school the run started under, is not stored.
    void establishmentChangeDuringAWaitStoresNothing_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QJsonObject>("answerRow");
        // None of these ids exists locally, so a stored answer would show up as a new or
        // renumbered row in the final comparison.
        const QJsonObject year{{"id", 900}, {"nom", "2030-2031"}, {"instance_id", kInstance}};
        const QJsonObject section{{"id", 600}, {"nom", "Du serveur"}, {"cycle", "Lycée"}, {"instance_id", kInstance}};
        const QJsonObject groupe{{"id", 700}, {"nom", "Groupe B"}, {"instance_id", kInstance}};
        QTest::newRow("years listed") << "syncAnnees" << "GET" << "/annees" << "annees" << year;
        QTest::newRow("sections listed") << "syncSections" << "GET" << "/sections" << "sections" << section;
        QTest::newRow("groups listed") << "syncGroupes" << "GET" << "/groupes" << "groupes" << groupe;
        QTest::newRow("section created") << "syncSections" << "POST" << "/sections" << "sections" << section;
    }
    void establishmentChangeDuringAWaitStoresNothing()
    {
        QFETCH(QString, step);
        QFETCH(QString, method);
        QFETCH(QString, route);
        QFETCH(QString, table);
        QFETCH(QJsonObject, answerRow);
        synctest::Env env;
        // The step needs something to create, or it would send no POST and the switch would never
        // happen.
        if (method == QLatin1String("POST"))
            insert(env, "sections", {{"id", -5}, {"nom", "Nouvelle"}, {"cycle", "Primaire"}, {"instance_id", kInstance},
                                     {"is_deleted", 0}});
        // The route under test is left out here because its own handler is set below.
        for (const char *list : {"/annees", "/sections", "/groupes"})
            if (route != QLatin1String(list))
                env.emptyList(QLatin1String(list));
        int calls = 0;
        env.backend.on(method, route, [&](const RecordedRequest &) {
            // The switch happens when the request arrives, and the delay holds the answer back, so
            // the step gets it after the establishment has changed. The counter is checked later:
            // a retry or a further request to this route would make it 2.
            if (calls++ == 0)
                env.scope.switchTo(kInstance + 1);
            const int status = method == QLatin1String("POST") ? 201 : 200;
            // A creation is answered with a single object, a listing with an array, as a normal
            // success in both cases: only the switch can make the step drop it.
            return ScriptedAnswer::json(status, Envelope().success(true)
                                                    .data(method == QLatin1String("POST") ? QJsonValue(answerRow)
                                                                                          : QJsonValue(QJsonArray{answerRow}))
                                                    .pagination(1, 50, 1))
                .withDelay(100);
        });
        // The fixed order lets the two reads be compared row by row, and taking all columns
        // catches a change to any of them.
        const QString all = QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table);
        QList<QVariantMap> before = env.db->query(all);
        // A creation is marked in flight before it goes out: only its
        // answer is left unstored.
        if (method == QLatin1String("POST"))
            before.first().insert(QStringLiteral("sync_status"), QStringLiteral("syncing"));
        SyncService service(env.options());
        // The step has to report false, so that its caller does not take the dropped answer for a
        // finished step.
        QVERIFY(!QCoro::waitFor(service.runStepExclusive(step)));
        QCOMPARE(calls, 1);
        QCOMPARE(env.db->query(all), before);
    }

    void planningAndEventsPushThenList_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("route");
        // One map serves three purposes: the columns of the local rows, the content of the
        // server's answers, and the values expected in the PUT body.
        QTest::addColumn<QVariantMap>("fields");
        QTest::newRow("planning") << "syncPlanificationEvaluations" << "planification_evaluations"
                                  << "/planification-evaluations"
                                  << QVariantMap{{"type", "evaluation"}, {"date_prevue", "2025-02-01"}, {"classe_id", 5},
                                                 {"matiere_id", 3}, {"session", "1er_trimetre"}, {"titre", "Devoir"}};
        QTest::newRow("events") << "syncEvenementsScolaires" << "evenements_scolaires" << "/evenements-scolaires"
                                << QVariantMap{{"titre", "Fête"}, {"date_debut", "2025-03-01"},
                                               {"type_evenement", "fete"}, {"portee", "toute_ecole"}};
    }
    void planningAndEventsPushThenList()
    {
        QFETCH(QString, step);
        QFETCH(QString, table);
        QFETCH(QString, route);
        QFETCH(QVariantMap, fields);
        synctest::Env env;
        // Adds the shared columns to a copy of the fields. A row that was synced gets a uuid such
        // as "u41" and a synced_at; one that was not gets "local--1" and a null.
        auto row = [&](qint64 id, bool deleted, bool everSynced) {
            QVariantMap r = fields;
            r.insert({{"id", id}, {"instance_id", kInstance}, {"is_deleted", deleted ? 1 : 0},
                      {"uuid", everSynced ? QVariant(QStringLiteral("u%1").arg(id)) : QVariant(QStringLiteral("local-%1").arg(id))},
                      {"synced_at", everSynced ? QVariant(kOld) : QVariant()}});
            insert(env, table, r);
        };
        row(-1, false, false); // created
        row(41, false, true);  // updated
        row(42, false, true);  // gone from the server: made again
        row(-2, true, false);  // deleted before it was ever sent
        row(43, true, true);   // deletion sent
        QJsonObject serverRow = QJsonObject::fromVariantMap(fields);
        serverRow.insert("instance_id", kInstance);
        // The counter is static, so it runs on across the data rows: planning gets 700 and 701,
        // events 702 and 703. That is why the check further down takes the range 700 to 799
        // instead of exact ids.
        env.backend.on("POST", route, [serverRow](const RecordedRequest &) {
            static int next = 700;
            QJsonObject answer = serverRow;
            answer.insert("id", next++);
            return ScriptedAnswer::json(201, Envelope().success(true).data(answer));
        });
        // Only 42 is answered with 404, which makes the step give up the old id and send the row
        // again as a creation.
        env.backend.on("PUT", route + "/{}", [](const RecordedRequest &r) {
            if (r.route.endsWith("/42"))
                return ScriptedAnswer::json(404, Envelope().success(false));
            return ok();
        });
        env.backend.on("DELETE", route + "/{}", ok());
        QJsonObject listed = serverRow;
        // 800 lies just outside the range checked for created rows, so the listed row cannot be
        // counted among them.
        listed.insert("id", 800);
        listed.insert("updated_at", kServerAt);
        env.backend.on("GET", route, listOf({listed}));
        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(step)));

        // The listing comes last: pulling first would compare the server's rows with local edits
        // that had not been sent yet.
        QCOMPARE(routesOf(env).last(), "GET " + route);
        // One creation for -1 and one for 42 after its 404; the deleted -2 must not add a third.
        QCOMPARE(env.backend.count("POST", route), 2);
        QCOMPARE(env.backend.count("DELETE", route + "/-2"), 0);
        QCOMPARE(env.backend.count("DELETE", route + "/43"), 1);
        const QJsonObject sent = env.backend.requestsTo("PUT", route + "/41").first().json().toObject();
        // Compared as text because JSON does not keep the integer type of the map: classe_id 5
        // reads "5" on both sides.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            QCOMPARE(sent.value(it.key()).toVariant().toString(), it.value().toString());
        // Three rows leave for two reasons: -1 and 42 now live under the ids the server gave them,
        // and -2 was dropped without a request.
        QVERIFY(env.row(table, -1).isEmpty());
        QVERIFY(env.row(table, -2).isEmpty());
        QVERIFY(env.row(table, 42).isEmpty());
        QCOMPARE(status(env, table, 41), QStringLiteral("synced"));
        QCOMPARE(count(env, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id >= 700 AND id < 800 AND sync_status = 'synced'").arg(table)), 2);
        // The row deleted on the server stays here as a synced deletion, as the years do.
        QCOMPARE(status(env, table, 43), QStringLiteral("synced"));
        QCOMPARE(env.row(table, 43).value("is_deleted").toInt(), 1);
        QCOMPARE(status(env, table, 800), QStringLiteral("synced"));
    }
};

// The class with Q_OBJECT is declared in a source file, so the generated moc code has to be
// included after it, as the next line does.
TAVELO_TEST(StructureSyncStepsTest)
#include "structure_sync_steps_test.moc"
