/*
 * Starts sync steps from rows whose creation may or may not have reached the back end, and checks
 * that local table and back end end up agreeing on one record. A list of tables describes each
 * case once, and the tests derive from it the local row, the server's copy and the expected lookup
 * parameters. The scripted routes are often small handlers that read or set the test's variables,
 * so that a POST changes what a later GET lists. The ids tell the story: -3 is the local creation,
 * and a positive id is a record the back end gave.
 */
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/school_backend.h"
#include "tests/support/test_registry.h"

#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

constexpr qint64 kInFlightInstance = synctest::Env::kInstance;
// Most rows and server copies share this single stamp, so neither side looks newer than the other
// and the outcome depends on the matching.
const QString kAt = QStringLiteral("2024-01-01T08:00:00.000");

// One case for the table-driven tests. The row holds only the table's own columns; each test adds
// the id, establishment, dates and status. The match list is checked against the query of the
// lookup, so it can also hold a parameter such as "search" that is no column.
struct MovedTable {
    QString step;
    QString route;
    QVariantMap row;       // the columns of the creation sent, its id -3
    QStringList matchedBy; // the columns the lookup names
};

// The tables of the moved steps, each with a creation that was sent and
// whose answer never came.
QList<MovedTable> movedTables()
{
    // The rows that set classe_id name class 5, which a test has to insert itself if the step
    // needs it to exist. A table added here also needs its entry in tableOf().
    return {
        {"syncAnnees", "/annees", {{"nom", "2025-2026"}, {"annee_precedente", "2025"}, {"annee_en_cours", "2026"}},
         {"nom"}},
        {"syncGroupes", "/groupes", {{"nom", "6ème A"}}, {"nom", "search"}},
        {"syncMatieres", "/matieres", {{"nom", "Latin"}, {"uuid", "local-3"}}, {"nom", "search"}},
        {"syncPlanificationEvaluations", "/planification-evaluations",
         {{"type", "evaluation"}, {"date_prevue", "2025-02-01"}, {"classe_id", 5}, {"matiere_id", 3},
          {"session", "1er_trimetre"}, {"uuid", "local-3"}},
         {"classe_id", "matiere_id", "date_prevue", "type"}},
        {"syncEvenementsScolaires", "/evenements-scolaires",
         {{"titre", "Fête"}, {"date_debut", "2025-03-01"}, {"type_evenement", "fete"}, {"portee", "toute_ecole"},
          {"uuid", "local-3"}},
         {"titre", "date_debut"}},
        {"syncParametresPaiement", "/parametres-paiement",
         {{"nom", "frais_examen"}, {"montant", 1000}, {"annee_id", 2}, {"classe_id", 5}},
         {"nom", "annee_id", "classe_id"}},
        {"syncFraisFournitures", "/frais-fournitures",
         {{"nom", "Cahiers"}, {"montant", 25000}, {"statut", 1}, {"annee_id", 2}}, {"nom", "annee_id"}},
        // A class sent without its key (written before classes kept one):
        // by its name, its cycle equal.
        {"syncClasses", "/classes", {{"nom", "6ème B"}, {"cycle", "Collège"}}, {"nom", "search"}},
        {"syncParametresFraisScolarite", "/parametres-frais-scolarite",
         {{"montant", "150000"}, {"classe_id", 5}, {"annee_id", 2}, {"status", "actif"}, {"remise_annuelle", "0"},
          {"remise_famille", "0"}, {"remise_normale", "0"}},
         {"classe_id", "annee_id"}},
    };
}

QString tableOf(const QString &step)
{
    // The table cannot be worked out from the step or the route: syncParametresFraisScolarite, for
    // one, writes to parametre_frais_scolarite. A step without an entry gives an empty name, and
    // the INSERT built from it fails.
    static const QHash<QString, QString> tables{
        {"syncAnnees", "annees"},
        {"syncGroupes", "groupes"},
        {"syncMatieres", "matieres"},
        {"syncPlanificationEvaluations", "planification_evaluations"},
        {"syncEvenementsScolaires", "evenements_scolaires"},
        {"syncParametresPaiement", "parametres_paiement"},
        {"syncFraisFournitures", "frais_fournitures"},
        {"syncParametresFraisScolarite", "parametre_frais_scolarite"},
        {"syncClasses", "classes"}};
    return tables.value(step);
}

// Adds no defaults, so the caller must supply the bookkeeping columns too. Names and values line
// up because a QVariantMap is walked in the same key order that keys() returns.
void inFlightInsertRow(synctest::Env &env, const QString &table, QVariantMap row)
{
    QStringList marks;
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        marks << QStringLiteral("?");
        values << it.value();
    }
    env.db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    values);
}

// The back end's copy of the row under `id`, as it lists it.
QJsonObject serverCopy(const MovedTable &table, qint64 id)
{
    // The values stay equal to the local row's, so the match can succeed. The uuid is taken out
    // because the copy has to be recognised by its columns and not by a key made on this side.
    QJsonObject copy = QJsonObject::fromVariantMap(table.row);
    copy.remove("uuid");
    copy.insert("id", id);
    copy.insert("instance_id", kInFlightInstance);
    copy.insert("created_at", kAt);
    copy.insert("updated_at", kAt);
    return copy;
}

ScriptedAnswer inFlightListOf(const QJsonArray &items)
{
    // The total is the number of items given, so the list is complete on its first page.
    return ScriptedAnswer::json(200, Envelope().success(true).data(items).pagination(1, 50, int(items.size())));
}

} // namespace

// A creation sent just before a kill or a lost answer stays "syncing"; the
// next run looks it up on the back end by the table's match before anything
// is sent again, so the row exists once on each side.
class InFlightCreationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void creationLeftInFlightExistsOnce_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("arrived");
        // Nine tables with two outcomes each make 18 cases. "arrived" means that the back end
        // stored the creation although its answer was lost.
        for (const MovedTable &table : movedTables()) {
            QTest::newRow(qPrintable(table.step + " arrived")) << table.step << true;
            QTest::newRow(qPrintable(table.step + " lost")) << table.step << false;
        }
    }
    void creationLeftInFlightExistsOnce()
    {
        QFETCH(QString, step);
        QFETCH(bool, arrived);
        MovedTable table;
        // The data rows carry just the step's name, so the full case is found again here. If none
        // matched, the table would stay empty and the test would run with no route.
        for (const MovedTable &candidate : movedTables())
            if (candidate.step == step)
                table = candidate;
        const QString name = tableOf(step);
        synctest::Env env;
        // The parent class that several cases refer to. It is already synced, so the classes step
        // has no reason to send it, but it does sit in the table that step works on, hence the "id
        // != 5" in the count below.
        env.db->execute(QStringLiteral("INSERT INTO classes (id, uuid, nom, cycle, instance_id, is_deleted, created_at, "
                                       "updated_at, synced_at, sync_status) VALUES (5, 'c5', 'CP1', 'Primaire', ?, 0, "
                                       "?, ?, ?, 'synced')"),
                        {kInFlightInstance, kAt, kAt, kAt});
        QVariantMap row = table.row;
        // "syncing" is the status that makes this row a creation with an unknown outcome; with
        // "pending" it would simply be sent. Inserting one map into another replaces keys that are
        // already there.
        row.insert({{"id", -3}, {"instance_id", kInFlightInstance}, {"is_deleted", 0}, {"created_at", kAt},
                    {"updated_at", kAt}, {"sync_status", "syncing"}});
        inFlightInsertRow(env, name, row);
        const QJsonObject copy = serverCopy(table, 77);
        // Once the POST has come in, the list must show the record as a real back end would. In
        // the "arrived" cases it is listed from the first request on.
        bool created = false;
        env.backend.on("GET", table.route, [&](const RecordedRequest &) {
            return inFlightListOf(arrived || created ? QJsonArray{copy} : QJsonArray());
        });
        env.backend.on("POST", table.route, [&](const RecordedRequest &r) {
            created = true;
            // Echoes the request with the server's id added. That id is 77, the same as in the
            // listed copy, so the final checks hold for both ways of getting there.
            QJsonObject answer = r.json().toObject();
            answer.insert("id", 77);
            answer.insert("instance_id", kInFlightInstance);
            return ScriptedAnswer::json(201, Envelope().success(true).data(answer));
        });

        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(step)));

        // Looked up first, by the match, in the run's establishment.
        const QUrlQuery lookup = env.backend.requests().first().query;
        // The first request being a GET is what proves the order: a creation sent before the
        // lookup would stand here as a POST.
        QCOMPARE(env.backend.requests().first().method, QStringLiteral("GET"));
        for (const QString &column : table.matchedBy)
            QVERIFY2(lookup.hasQueryItem(column), qPrintable(column));
        QCOMPARE(lookup.queryItemValue("instance_id"), QString::number(kInFlightInstance));
        QCOMPARE(env.backend.count("POST", table.route), arrived ? 0 : 1);
        // (The class 5 named by the other tables' rows aside.)
        QCOMPARE(env.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id != 5").arg(name)).toInt(), 1);
        QCOMPARE(env.row(name, 77).value("sync_status").toString(), QStringLiteral("synced"));
        QVERIFY(service.syncErrorLogs().isEmpty());
    }

    // A class of the same name listed with another value, or carrying
    // another creation's key, is not this creation's copy: the class is sent.
    void sameNameOtherClassIsNotAdopted_data()
    {
        QTest::addColumn<QString>("listedCycle");
        QTest::addColumn<QString>("listedKey");
        QTest::addColumn<bool>("adopted");
        // The first three are the same class: blanks around the cycle and its letter case do not
        // count, and a missing key does not speak against it. In the last two a single difference,
        // in the cycle or in the key, is enough to refuse the match.
        QTest::newRow("same values, no key") << "Collège" << "" << true;
        QTest::newRow("same values, blanks and case") << " collège " << "" << true;
        QTest::newRow("same values, this key") << "Collège" << "k-3" << true;
        QTest::newRow("another cycle") << "Lycée" << "" << false;
        QTest::newRow("another key") << "Collège" << "k-other" << false;
    }
    void sameNameOtherClassIsNotAdopted()
    {
        QFETCH(QString, listedCycle);
        QFETCH(QString, listedKey);
        QFETCH(bool, adopted);
        synctest::Env env;
        inFlightInsertRow(env, "classes",
                          {{"id", -3}, {"nom", "6ème B"}, {"cycle", "Collège"}, {"client_uuid", "k-3"},
                           {"instance_id", kInFlightInstance}, {"is_deleted", 0}, {"created_at", kAt},
                           {"updated_at", kAt}, {"sync_status", "syncing"}});
        // The name is the same in every case, so the decision rests on the cycle and the key. An
        // empty listedKey leaves client_uuid out of the answer altogether.
        QJsonObject listed{{"id", 77}, {"nom", "6ème B"}, {"cycle", listedCycle}, {"instance_id", kInFlightInstance},
                           {"created_at", kAt}, {"updated_at", kAt}};
        if (!listedKey.isEmpty())
            listed.insert("client_uuid", listedKey);
        // A back end that ignores the key filter lists the class whatever it is.
        env.backend.on("GET", "/classes", inFlightListOf(QJsonArray{listed}));
        env.backend.on("POST", "/classes", [&](const RecordedRequest &r) {
            QJsonObject answer = r.json().toObject();
            // A new record gets 78 where the listed one is 77, so the id left in the table shows
            // whether the class was adopted or sent.
            answer.insert("id", 78);
            answer.insert("instance_id", kInFlightInstance);
            return ScriptedAnswer::json(201, Envelope().success(true).data(answer));
        });
        // A copy adopted with a value written otherwise gets the local one.
        env.backend.on("PUT", "/classes/77", [&](const RecordedRequest &r) {
            QJsonObject answer = listed;
            answer.insert("cycle", r.json().toObject().value("cycle"));
            return ScriptedAnswer::json(200, Envelope().success(true).data(answer));
        });

        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses"))));

        QCOMPARE(env.backend.count("POST", "/classes"), adopted ? 0 : 1);
        const qint64 kept = adopted ? 77 : 78;
        QCOMPARE(env.row("classes", kept).value("sync_status").toString(), QStringLiteral("synced"));
        QVERIFY(env.row("classes", -3).isEmpty());
    }

    // The back end applies a creation, then closes the connection without
    // answering: neither the transport nor the next run sends it again, and
    // the class is once on each side, under the server's id, whether the
    // back end keeps the client's key or not.
    void creationAppliedThenConnectionClosedExistsOnce_data()
    {
        QTest::addColumn<bool>("keepsClientKey");
        QTest::newRow("back end keeps client_uuid") << true;
        QTest::newRow("back end ignores client_uuid") << false;
    }
    void creationAppliedThenConnectionClosedExistsOnce()
    {
        QFETCH(bool, keepsClientKey);
        synctest::Env env;
        testsupport::SchoolBackend school(env.backend, kInFlightInstance, 3);
        school.install();
        // Both modes must end alike: with the key kept, the record can be found by it; without it,
        // the match has to do with the class's own values.
        if (!keepsClientKey)
            school.ignoreClientKeys();
        inFlightInsertRow(env, "classes",
                          {{"id", -3}, {"nom", "Terminale SE"}, {"cycle", "Lycée"}, {"client_uuid", "k-3"},
                           {"instance_id", kInFlightInstance}, {"is_deleted", 0}, {"created_at", kAt},
                           {"updated_at", kAt}, {"sync_status", "pending"}});
        // Scripted after install() so that it takes the place of the school's own answer to this
        // route. The handler stores the class first and then drops the connection, which leaves
        // the client without the new id.
        env.backend.on("POST", "/classes", [&](const RecordedRequest &r) {
            QJsonObject row = r.json().toObject();
            row.insert("id", 900001);
            row.insert("instance_id", kInFlightInstance);
            row.insert("created_at", kAt);
            row.insert("updated_at", kAt);
            // A back end that ignores the key must not list it later either, or the second run
            // would have more to go on than it should.
            if (!keepsClientKey)
                row.remove("client_uuid");
            school.putRow("/classes", row);
            return ScriptedAnswer::dropped();
        });

        SyncService service(env.options());
        // The result of this run is left unchecked, since its only creation gets no answer. What
        // counts is the "syncing" status it leaves, which makes the second run look before it
        // sends.
        QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses")));
        QCOMPARE(env.row("classes", -3).value("sync_status").toString(), QStringLiteral("syncing"));
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncClasses"))));

        // Counted over both runs, so it covers a repeat by the transport as well as one by the
        // second run.
        QCOMPARE(env.backend.count("POST", "/classes"), 1);
        int onServer = 0;
        for (const QJsonValue &value : school.rows("/classes"))
            onServer += value.toObject().value("nom").toString() == QLatin1String("Terminale SE") ? 1 : 0;
        QCOMPARE(onServer, 1);
        // Searching by name and not by id brings up a leftover -3 as a second row.
        const auto local = env.db->query(QStringLiteral("SELECT id, sync_status FROM classes WHERE nom = 'Terminale SE'"));
        QCOMPARE(local.size(), 1);
        QCOMPARE(local.first().value("id").toLongLong(), 900001);
        QCOMPARE(local.first().value("sync_status").toString(), QStringLiteral("synced"));
    }

    // The back end says it holds the creation already but its list cannot
    // be had for now: the row waits for the next run instead of being
    // refused; a lookup the back end refuses leaves the refusal standing.
    void alreadyThereButNotListed_data()
    {
        QTest::addColumn<int>("lookupStatus");
        QTest::addColumn<QString>("rowStatus");
        // 503 is a passing state, so nothing has been decided about the row and it may be tried
        // again. 403 is an answer in itself, so the refusal of the creation stands.
        QTest::newRow("list unavailable") << 503 << "pending";
        QTest::newRow("list refused") << 403 << "error";
    }
    void alreadyThereButNotListed()
    {
        QFETCH(int, lookupStatus);
        QFETCH(QString, rowStatus);
        synctest::Env env;
        env.db->execute(QStringLiteral("INSERT INTO classes (id, uuid, nom, cycle, instance_id, is_deleted, created_at, "
                                       "updated_at, synced_at, sync_status) VALUES (5, 'c5', 'CP1', 'Primaire', ?, 0, "
                                       "?, ?, ?, 'synced')"),
                        {kInFlightInstance, kAt, kAt, kAt});
        // The row starts as "pending", so the step sends it straight away. The lookup comes
        // afterwards, prompted by the back end saying that the record exists.
        inFlightInsertRow(env, "parametre_frais_scolarite",
                  {{"id", -3}, {"montant", "150000"}, {"classe_id", 5}, {"instance_id", kInFlightInstance}, {"is_deleted", 0},
                   {"created_at", kAt}, {"updated_at", kAt}, {"sync_status", "pending"}});
        env.backend.on("POST", "/parametres-frais-scolarite",
                       ScriptedAnswer::json(422, Envelope().success(false).message("Ce paramètre existe déjà")));
        env.backend.on("GET", "/parametres-frais-scolarite",
                       ScriptedAnswer::json(lookupStatus, Envelope().success(false).message("Indisponible")));

        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncParametresFraisScolarite"))));

        QCOMPARE(env.backend.count("POST", "/parametres-frais-scolarite"), 1);
        QCOMPARE(env.row("parametre_frais_scolarite", -3).value("sync_status").toString(), rowStatus);
        // An entry for the local id must be there when the row is in error and absent when it
        // merely waits, so the user is not shown a failure that may settle itself.
        QCOMPARE(service.lastErrorForLocalId("-3").has_value(), rowStatus == QLatin1String("error"));
    }

    // The back end cannot tell whether it holds the creation: nothing is
    // sent blind, the row stays in flight for the next run.
    void unansweredLookupSendsNothing()
    {
        // Each table gets a fresh Env, so request counts and rows start from nothing. A failed
        // check returns from the whole slot, and the tables after it are then not tried.
        for (const MovedTable &table : movedTables()) {
            const QString name = tableOf(table.step);
            synctest::Env env;
            QVariantMap row = table.row;
            row.insert({{"id", -3}, {"instance_id", kInFlightInstance}, {"is_deleted", 0}, {"created_at", kAt},
                        {"updated_at", kAt}, {"sync_status", "syncing"}});
            inFlightInsertRow(env, name, row);
            env.backend.on("GET", table.route, ScriptedAnswer::json(503, Envelope().success(false)));

            SyncService service(env.options());
            // The result is not checked, as the point is what was left undone: no POST, and the
            // row still under -3 with the status it had.
            QCoro::waitFor(service.runStepExclusive(table.step));

            QCOMPARE(env.backend.count("POST", table.route), 0);
            QCOMPARE(env.row(name, -3).value("sync_status").toString(), QStringLiteral("syncing"));
        }
    }
};

// The include after this line brings in the code moc generates for the class, which a Q_OBJECT
// class declared in a .cpp file needs.
TAVELO_TEST(InFlightCreationTest)
#include "in_flight_creation_test.moc"
