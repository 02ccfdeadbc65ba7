// The three fee services (tuition settings, payment parameters, supplies
// fees) on a real database file, the fake back end and the real session and
// synchronisation services: what each write comes to for each answer, the
// list reads and what they keep, the duplicate of a tuition setting, the
// online-only reads, and settings made offline sent once by one run.
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/database/daos/frais_fourniture_dao.h"
#include "app/database/daos/parametre_frais_scolarite_dao.h"
#include "app/database/daos/parametre_paiement_dao.h"
#include "app/services/frais_fournitures/frais_fourniture_api_service.h"
#include "app/services/parametres_frais_scolarite/parametre_frais_scolarite_api_service.h"
#include "app/services/parametres_paiement/parametre_paiement_api_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <memory>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

// Drives the three services through FeeEnv, which joins a signed-in fixture, a synchronisation
// service and direct SQL on one database. A test plants rows with the stored* helpers, scripts the
// fake back end with the server*Json builders, calls a service, then compares what came back with
// the table rows and the recorded requests. FeeWrites gives the services one shape, so one table
// of expectations covers them all. Rows created here have negative ids until the back end names
// them. Scripts must be in place before the call that meets them, and writes made offline go out
// when a step runs after goOnline().
constexpr qint64 kFeesInstance = FeatureFixture::kInstance;
// Far past the limit per request below, which itself leaves a loaded
// machine room for answers that are not late.
constexpr int kFeeLateAnswerMs = 12000;
// Planted rows carry this 2024 time as created_at, updated_at and synced_at, so they have no
// change newer than their last sync.
const QString kFeeAt = QStringLiteral("2024-09-01T08:00:00.000");
// Later than kFeeAt, so a copy from the back end is newer than a planted row. A test that needs a
// still later change uses 2031.
const QString kFeeServerAt = QStringLiteral("2030-01-01T08:00:00.000000Z");

// The order in the constructor matters: sign in, register the services, run their onInit(), then
// build the synchronisation service and open the connection. A test that wants to be offline
// switches over after this, since signing in and starting up come first.
struct FeeEnv {
    FeeEnv()
    {
        f.signIn({QStringLiteral("afficher_frais_scolarite"), QStringLiteral("créer_frais_scolarite"),
                  QStringLiteral("modifier_frais_scolarite"), QStringLiteral("supprimer_frais_scolarite")});
        tuition = f.putService<ParametreFraisScolariteApiService>();
        paiement = f.putService<ParametrePaiementApiService>();
        fournitures = f.putService<FraisFournitureApiService>();
        QCoro::waitFor(tuition->onInit());
        QCoro::waitFor(paiement->onInit());
        QCoro::waitFor(fournitures->onInit());
        // The synchronisation service is built by hand from options so that its limit per request
        // can be short. It shares the fixture's context and database, and so works on the same
        // rows as the services and the SQL helpers.
        SyncService::Options o;
        o.context = f.restContext();
        o.database = f.database.get();
        // An answer delayed by kFeeLateAnswerMs (12000 ms) comes six times later than this limit,
        // so it counts as a time-out and not as a slow success.
        o.requestTimeout = std::chrono::milliseconds(2000);
        f.sync = std::make_unique<SyncService>(o);
        // The connection comes from the fixture's own database, so rows written through it are the
        // ones the services read, with no second file to keep in step.
        db = QCoro::waitFor(f.database->database());
        // A class the back end knows, so that a tuition setting may go out.
        db->execute(QStringLiteral("INSERT INTO classes (id, uuid, nom, cycle, instance_id, is_deleted, created_at, "
                                   "updated_at, synced_at, sync_status) VALUES (5, 'u5', 'CP1', 'Primaire', ?, 0, ?, ?, "
                                   "?, 'synced')"),
                    {kFeesInstance, kFeeAt, kFeeAt, kFeeAt});
    }

    // Plants a setting whose three instalments of 300000 add up to its amount, 900000. Class 5 is
    // the one the constructor inserts. The bound values follow the column list, year before class,
    // while `status` comes last: passing "pending" makes the row a waiting one without touching
    // its dates.
    void storedSetting(qint64 id, qint64 anneeId = 2, const QString &status = QStringLiteral("synced"),
                       qint64 classeId = 5)
    {
        db->execute(QStringLiteral("INSERT INTO parametre_frais_scolarite (id, montant, montants_tranches, status, "
                                   "annee_id, classe_id, instance_id, is_deleted, created_at, updated_at, synced_at, "
                                   "sync_status) VALUES (?, '900000', '[300000,300000,300000]', 'actif', ?, ?, ?, 0, ?, "
                                   "?, ?, ?)"),
                    {id, anneeId, classeId, kFeesInstance, kFeeAt, kFeeAt, kFeeAt, status});
    }
    // The same id is bound twice, as the local id and as server_id, so the row counts as one the
    // back end already knows. Its class is 3, unlike the 5 of serverParametreJson, which lets a
    // test tell a changed class from the stored one.
    void storedParametre(qint64 id, const QString &nom, qint64 anneeId = 2,
                         const QString &status = QStringLiteral("synced"))
    {
        db->execute(QStringLiteral("INSERT INTO parametres_paiement (id, nom, montant, description, is_deleted, "
                                   "instance_id, annee_id, classe_id, classe_nom, created_at, updated_at, synced_at, "
                                   "sync_status, server_id) VALUES (?, ?, 100000, 'Droits', 0, ?, ?, 3, 'CP2', ?, ?, "
                                   "?, ?, ?)"),
                    {id, nom, kFeesInstance, anneeId, kFeeAt, kFeeAt, kFeeAt, status, id});
    }
    // Takes no status: the row is synced, of year 2 and worth 25000. A test that needs a waiting
    // fee changes the row with SQL afterwards.
    void storedFrais(qint64 id, const QString &nom)
    {
        db->execute(QStringLiteral("INSERT INTO frais_fournitures (id, nom, montant, statut, is_deleted, instance_id, "
                                   "annee_id, created_at, updated_at, synced_at, sync_status) "
                                   "VALUES (?, ?, 25000, 1, 0, ?, 2, ?, ?, ?, 'synced')"),
                    {id, nom, kFeesInstance, kFeeAt, kFeeAt, kFeeAt});
    }

    QVariantMap row(const QString &table, qint64 id) { return f.row(table, id); }
    // Counts rows marked deleted too, so a lower count means rows really left the table. The name
    // is put into the SQL text because a placeholder cannot stand for a table; pass constant
    // names.
    int count(const QString &table) { return db->queryValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }

    // Declared first, so it is built before the pointers below are filled and destroyed after
    // them. The pointers refer to objects reached through it and are not deleted by this struct.
    FeatureFixture f;
    ParametreFraisScolariteApiService *tuition = nullptr;
    ParametrePaiementApiService *paiement = nullptr;
    FraisFournitureApiService *fournitures = nullptr;
    SqliteConnection *db = nullptr;
};

// The amount travels as text and the instalments as numbers, as the service has to read them. Only
// `montant` varies: the three instalments stay at 300000 even when a caller asks for 500000 or
// 600000.
QJsonObject serverSettingJson(qint64 id, qint64 anneeId = 2, const QString &montant = QStringLiteral("900000"))
{
    return {{"id", id},         {"classe_id", 5},           {"montant", montant},
            {"montants_tranches", QJsonArray{300000, 300000, 300000}},
            {"status", "actif"}, {"annee_id", anneeId},      {"instance_id", kFeesInstance},
            {"created_at", kFeeServerAt}, {"updated_at", kFeeServerAt}};
}

// The amount is a number here, not text as in a tuition setting. It differs from the 100000 of
// storedParametre, so a row that took the back end's copy can be told from the planted one.
QJsonObject serverParametreJson(qint64 id, const QString &nom = QStringLiteral("frais_inscription"))
{
    return {{"id", id},     {"nom", nom},           {"montant", 150000}, {"classe_id", 5},
            {"annee_id", 2}, {"instance_id", kFeesInstance}, {"created_at", kFeeServerAt}, {"updated_at", kFeeServerAt}};
}

// `statut` is a JSON boolean while the table holds 1, and the amount is 30000 against the 25000 of
// storedFrais: a row still at 25000 has kept its local value.
QJsonObject serverFraisJson(qint64 id)
{
    return {{"id", id},     {"nom", "Cahiers"},         {"montant", 30000},          {"statut", true},
            {"annee_id", 2}, {"instance_id", kFeesInstance}, {"created_at", kFeeServerAt}, {"updated_at", kFeeServerAt}};
}

// The back end's answer of the given status to one write (0: it comes too
// late); a 429 asks for 30 seconds.
ScriptedAnswer feeAnswerOfStatus(int status, const QJsonObject &data)
{
    // The late answer is a success: the back end did the write, and the client stops listening
    // before it hears so. That is the case in which a creation may exist on the other side without
    // its id being known here.
    if (status == 0)
        return ScriptedAnswer::json(200, Envelope().success(true).data(data)).withDelay(kFeeLateAnswerMs);
    // The record goes into refusals as well, with success false. A service that stored whatever
    // `data` holds without looking at the status would show up as a "synced" row where the table
    // expects "error".
    Envelope envelope;
    envelope.success(status < 300).data(data);
    if (status == 422)
        envelope.message(QStringLiteral("Le montant est invalide.")).errors({{"montant", QJsonArray{"Le montant est invalide."}}});
    else if (status >= 400)
        envelope.message(QStringLiteral("Refusé"));
    // The errors of a 422 are keyed by field, which is what writeOutcomes reads back from
    // fieldErrors. For a 429 the header below is the source of the "30 seconde(s)" in the expected
    // message; the envelope itself says "Refusé".
    ScriptedAnswer answer = ScriptedAnswer::json(status, envelope);
    if (status == 429)
        answer.withHeader("Retry-After", "30");
    return answer;
}

// A negative total means "as many as listed", so feesListOf({}) announces 0 rows. A caller may
// announce more than it lists: one item with page 2, perPage 1 and total 2 is the last page of
// two.
ScriptedAnswer feesListOf(const QJsonArray &items, int page = 1, int perPage = 50, int total = -1)
{
    return ScriptedAnswer::json(200, Envelope().success(true).data(items).pagination(
                                         page, perPage, total < 0 ? int(items.size()) : total));
}

// One fee service seen the same way by the table of outcomes.
struct FeeWrites {
    QString table;
    QString route;
    // Builds the record the back end answers with, under the id asked for; the test picks the id
    // to tell a created record (640), a changed one (31) and one created again (641) apart.
    std::function<QJsonObject(qint64)> server;
    std::function<void(FeeEnv &, qint64)> store;
    // The second value is the id of the returned record, negative while the record exists only
    // here, and 0 when no record came back. 0 fits neither a saved nor a kept creation, so a
    // missing record makes the test fail.
    std::function<QPair<WriteOutcome, qint64>(FeeEnv &)> create;
    // Returns an id although one was given, because an update may end under another one: a 404
    // leads to a new creation and a new id.
    std::function<QPair<WriteOutcome, qint64>(FeeEnv &, qint64)> update;
    std::function<WriteOutcome(FeeEnv &, qint64)> remove;
};

// A tuition record has its id as text, the other two as a number. No id gives 0, and so does text
// that is not a number, while "-3" gives -3, so the sign test for local rows works for all three
// services.
qint64 idOfText(const std::optional<QString> &id)
{
    return id ? id->toLongLong() : 0;
}

// Fills in the calls for one service name. Any name other than "tuition" and "paiement" falls
// through to the supplies fees, so a misspelt name tests the wrong service without an error. The
// lambdas capture nothing and get the environment as an argument, which leaves the result free of
// any one FeeEnv.
FeeWrites feeWritesOf(const QString &service)
{
    FeeWrites w;
    if (service == QLatin1String("tuition")) {
        w.table = ParametreFraisScolariteApiService::kTable;
        w.route = ParametreFraisScolariteApiService::kResource;
        w.server = [](qint64 id) { return serverSettingJson(id); };
        w.store = [](FeeEnv &e, qint64 id) { e.storedSetting(id); };
        // The amount is given as a user types it, with spaces, and without instalments. Class 5
        // matters: it is the class row FeeEnv stores as synced, which the setting needs in order
        // to be sent.
        w.create = [](FeeEnv &e) {
            ParametreFraisScolariteApiService::Values v;
            v.classeId = 5;
            v.anneeId = 2;
            v.montant = QStringLiteral("1 200 000");
            const auto r = QCoro::waitFor(e.tuition->createParametreFraisScolarite(v));
            return qMakePair(r.outcome, r.record ? idOfText(r.record->id) : 0);
        };
        // The instalments 500000 and 450000 add up to the amount given, 950000, so the result does
        // not depend on which of the two the service trusts. Class and year are left unset, as an
        // update may do.
        w.update = [](FeeEnv &e, qint64 id) {
            ParametreFraisScolariteApiService::Values v;
            v.montant = QStringLiteral("950 000");
            v.montantsTranches = QList<qint64>{500000, 450000};
            const auto r = QCoro::waitFor(e.tuition->updateParametreFraisScolarite(id, v));
            return qMakePair(r.outcome, r.record ? idOfText(r.record->id) : 0);
        };
        w.remove = [](FeeEnv &e, qint64 id) { return QCoro::waitFor(e.tuition->deleteParametreFraisScolarite(id)); };
    } else if (service == QLatin1String("paiement")) {
        w.table = ParametrePaiementApiService::kTable;
        w.route = ParametrePaiementApiService::kResource;
        w.server = [](qint64 id) { return serverParametreJson(id); };
        w.store = [](FeeEnv &e, qint64 id) { e.storedParametre(id, QStringLiteral("frais_inscription")); };
        w.create = [](FeeEnv &e) {
            ParametrePaiementApiService::Values v;
            v.nom = QStringLiteral("frais_inscription");
            v.montant = 150000;
            v.anneeId = 2;
            const auto r = QCoro::waitFor(e.paiement->createParametrePaiement(v));
            return qMakePair(r.outcome, r.record ? r.record->id.value_or(0) : 0);
        };
        // The name repeats the stored one and the amount goes from 100000 to 175000, so this is a
        // plain change of amount with no class given.
        w.update = [](FeeEnv &e, qint64 id) {
            ParametrePaiementApiService::Values v;
            v.nom = QStringLiteral("frais_inscription");
            v.montant = 175000;
            const auto r = QCoro::waitFor(e.paiement->updateParametrePaiement(id, v));
            return qMakePair(r.outcome, r.record ? r.record->id.value_or(0) : 0);
        };
        w.remove = [](FeeEnv &e, qint64 id) { return QCoro::waitFor(e.paiement->deleteParametrePaiement(id)); };
    } else {
        w.table = FraisFournitureApiService::kTable;
        w.route = FraisFournitureApiService::kResource;
        w.server = [](qint64 id) { return serverFraisJson(id); };
        w.store = [](FeeEnv &e, qint64 id) { e.storedFrais(id, QStringLiteral("Cahiers")); };
        // The spaces around the name are deliberate input; bodiesSent checks with a similar name
        // that they are gone from the request.
        w.create = [](FeeEnv &e) {
            FraisFournitureApiService::Values v;
            v.nom = QStringLiteral(" Cahiers ");
            v.montant = 30000;
            v.anneeId = 2;
            const auto r = QCoro::waitFor(e.fournitures->create(v));
            return qMakePair(r.outcome, r.record ? r.record->id.value_or(0) : 0);
        };
        w.update = [](FeeEnv &e, qint64 id) {
            FraisFournitureApiService::Values v;
            v.nom = QStringLiteral("Cahiers et stylos");
            v.montant = 35000;
            const auto r = QCoro::waitFor(e.fournitures->update(id, v));
            return qMakePair(r.outcome, r.record ? r.record->id.value_or(0) : 0);
        };
        w.remove = [](FeeEnv &e, qint64 id) { return QCoro::waitFor(e.fournitures->remove(id)); };
    }
    return w;
}

} // namespace

// A test function builds its own FeeEnv, so rows, scripts and recorded requests do not carry over,
// also not between two data rows of the same function. Qt Test calls a function once per row its
// `_data` partner adds.
class FeeServicesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after a test function and after each of its data rows, also when a check failed. The
    // registry is shared by the whole process, while the FeeEnv was local to the function and is
    // gone by now: entries left in place would point to services of a finished test.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // Every write of every fee service for each answer of the back end (0:
    // the answer comes after the limit; -1: offline). A refusal (4xx but
    // 401, 408, 429) stays on the row as an error and is never "saved
    // locally"; a deletion answered 404 is done.
    void writeOutcomes_data()
    {
        // The columns must keep the order and types of the values streamed in the loop below, and
        // the names must match the QFETCH calls. The outcome's kind travels as an int and is
        // compared as one.
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("write");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("deleted");
        const int saved = int(WriteOutcome::Kind::Saved);
        const int kept = int(WriteOutcome::Kind::KeptLocally);
        const int refused = int(WriteOutcome::Kind::Refused);
        // What one write must come to: the kind of outcome, the row's sync_status and its
        // is_deleted flag.
        struct Expected {
            int kind;
            const char *stored;
            int deleted;
        };
        // The numbers that are not HTTP statuses are 0 and -1; writeOutcomes and feeAnswerOfStatus
        // turn them into a late answer and an offline session. The text becomes the end of the
        // row's name.
        const QList<QPair<int, QString>> answers{{201, "201"}, {200, "200"}, {403, "403"}, {404, "404"},
                                                 {422, "422"}, {429, "429"}, {500, "500"}, {0, "time-out"},
                                                 {-1, "offline"}};
        // Looked up by write, then by answer, the same for the three services. A timed-out
        // creation stays "syncing", not "pending", since the back end may already hold it, whereas
        // an update or deletion can be repeated under its known id. A kept deletion hides the row
        // at once (is_deleted 1, still "pending"); a refused one leaves it visible (0).
        const QHash<QString, QHash<int, Expected>> table{
            {"create",
             {{201, {saved, "synced", 0}}, {200, {saved, "synced", 0}}, {403, {refused, "error", 0}},
              {404, {refused, "error", 0}}, {422, {refused, "error", 0}}, {429, {kept, "pending", 0}},
              {500, {kept, "pending", 0}}, {0, {kept, "syncing", 0}}, {-1, {kept, "pending", 0}}}},
            {"update",
             // 404: the back end lost it; it is created again.
             {{201, {saved, "synced", 0}}, {200, {saved, "synced", 0}}, {403, {refused, "error", 0}},
              {404, {saved, "synced", 0}}, {422, {refused, "error", 0}}, {429, {kept, "pending", 0}},
              {500, {kept, "pending", 0}}, {0, {kept, "pending", 0}}, {-1, {kept, "pending", 0}}}},
            {"delete",
             {{201, {saved, "synced", 1}}, {200, {saved, "synced", 1}}, {403, {refused, "error", 0}},
              {404, {saved, "synced", 1}}, {422, {refused, "error", 0}}, {429, {kept, "pending", 1}},
              {500, {kept, "pending", 1}}, {0, {kept, "pending", 1}}, {-1, {kept, "pending", 1}}}},
        };
        // Gives 3 services x 3 writes x 9 answers = 81 rows, named like "tuition create 201".
        for (const QString service : {"tuition", "paiement", "fournitures"}) {
            for (const QString write : {"create", "update", "delete"}) {
                for (const auto &[answer, name] : answers) {
                    // A pair missing from the table yields a zeroed Expected without complaint, so
                    // a new answer needs an entry under create, update and delete.
                    const Expected e = table.value(write).value(answer);
                    QTest::newRow(qPrintable(service + QLatin1Char(' ') + write + QLatin1Char(' ') + name))
                        << service << write << answer << e.kind << QString::fromLatin1(e.stored) << e.deleted;
                }
            }
        }
    }
    // Plants row 31, scripts the three verbs with the same status, does one write and checks its
    // outcome, the row and the message. A refused write goes through a further step, which must
    // not send it again.
    void writeOutcomes()
    {
        QFETCH(QString, service);
        QFETCH(QString, write);
        QFETCH(int, answer);
        QFETCH(int, kind);
        QFETCH(QString, stored);
        QFETCH(int, deleted);
        FeeEnv e;
        const FeeWrites w = feeWritesOf(service);
        w.store(e, 31);
        // Offline the scripts hold successes: a request that slipped out would be answered 200 and
        // turn the row "synced", which the expected "pending" would expose.
        const int status = answer < 0 ? 200 : answer;
        const QString item = w.route + QStringLiteral("/{}");
        e.f.backend.on("POST", w.route, feeAnswerOfStatus(status, w.server(640)));
        e.f.backend.on("PUT", item, feeAnswerOfStatus(status, w.server(31)));
        e.f.backend.on("DELETE", item, feeAnswerOfStatus(status, QJsonObject()));
        // The update itself gets the 404 from PUT; the creation that follows needs a success of
        // its own. Its id 641 differs from 31 and 640, so the check on the id shows that the
        // record was created again.
        if (write == QLatin1String("update") && answer == 404)
            e.f.backend.on("POST", w.route, feeAnswerOfStatus(201, w.server(641)));
        // A creation refused as a duplicate looks its copy up: none there.
        e.f.backend.on("GET", w.route, feesListOf({}));
        if (answer < 0)
            e.f.goOffline();

        WriteOutcome outcome;
        // A deletion returns no id, so the checks below look at row 31 as it is; the other two
        // writes replace this value.
        qint64 id = 31;
        if (write == QLatin1String("create")) {
            const auto [made, madeId] = w.create(e);
            outcome = made;
            id = madeId;
            // A saved creation is found under the back end's id. One that was kept or refused
            // stays under its negative local id, so the user's entry is still there after a 403 or
            // a 422.
            QVERIFY(outcome.saved() ? id == 640 : id < 0);
            // The values given to create() name no instance, so the service has to take it from
            // the session.
            QCOMPARE(e.row(w.table, id).value("instance_id").toLongLong(), kFeesInstance);
        } else if (write == QLatin1String("update")) {
            const auto [changed, changedId] = w.update(e, 31);
            outcome = changed;
            id = changedId;
            // After a 404 the update ends under the id of the new record, and the row is read back
            // from there.
            QCOMPARE(id, answer == 404 ? qint64(641) : qint64(31));
        } else {
            outcome = w.remove(e, 31);
            // One request when online, whatever the answer: a 429, a 500 or a time-out does not
            // make the call try again by itself. Offline nothing goes out.
            QCOMPARE(e.f.backend.count("DELETE", w.route + QStringLiteral("/31")), answer < 0 ? 0 : 1);
        }
        QCOMPARE(int(outcome.kind), kind);
        // A deletion keeps the row and marks it, which is why status and flag can still be read
        // after a successful one.
        QCOMPARE(e.row(w.table, id).value("sync_status").toString(), stored);
        QCOMPARE(e.row(w.table, id).value("is_deleted").toInt(), deleted);
        QVERIFY(!outcome.message.isEmpty());
        // Tested before the "localement" case because a 429 is also kept locally, but its message
        // tells the user how long to wait.
        if (answer == 429)
            QCOMPARE(outcome.message, QStringLiteral("Trop de requêtes. Veuillez patienter 30 seconde(s)."));
        else if (outcome.keptLocally())
            QVERIFY2(outcome.message.contains(QStringLiteral("localement")), qPrintable(outcome.message));
        if (outcome.refused())
            QVERIFY(!outcome.message.contains(QStringLiteral("localement")));
        // The message of the field must come through under its own name, so a form can show it
        // beside the amount. Deletions are left out of this check.
        if (answer == 422 && write != QLatin1String("delete"))
            QCOMPARE(outcome.fieldErrors.value("montant"), QStringList{"Le montant est invalide."});
        if (outcome.refused()) {
            // Not sent again by a run until edited.
            const int before = e.f.backend.requests().size();
            // The step must succeed although a refused row is in the table: such a row is passed
            // over and does not make the run fail.
            QVERIFY(QCoro::waitFor(e.f.sync->runStepExclusive(
                service == QLatin1String("tuition")    ? ParametreFraisScolariteApiService::kStep
                : service == QLatin1String("paiement") ? ParametrePaiementApiService::kStep
                                                       : FraisFournitureApiService::kStep)));
            // Reading the list is allowed during the step; a POST, PUT or DELETE on this route
            // would mean the refused row was sent again.
            for (const RecordedRequest &r : e.f.backend.requests().mid(before))
                if (r.route.startsWith(w.route))
                    QCOMPARE(r.method, QStringLiteral("GET"));
        }
    }

    // What each change sends: the tuition amounts normalised (the sum of the
    // instalments, discounts "0" when empty, the whole list every time), a
    // payment parameter's class on an update too, a supplies fee's trimmed
    // name.
    void bodiesSent()
    {
        // Needs both planted rows, as the requests mix stored values with given ones. The requests
        // are read with last(), since the same setting is updated twice.
        FeeEnv e;
        e.storedSetting(31);
        e.storedParametre(32, QStringLiteral("frais_reinscription"));
        e.f.backend.on("PUT", "/parametres-frais-scolarite/{}", feeAnswerOfStatus(200, serverSettingJson(31)));
        e.f.backend.on("PUT", "/parametres-paiement/{}", feeAnswerOfStatus(200, serverParametreJson(32)));
        e.f.backend.on("POST", "/frais-fournitures", feeAnswerOfStatus(201, serverFraisJson(70)));

        ParametreFraisScolariteApiService::Values amounts;
        // Typed as 1000 against stored instalments of 3 x 300000. Without a list in `amounts` the
        // stored ones count, so 900000 is sent and the typed amount gives way.
        amounts.montant = QStringLiteral("1 000");
        amounts.remiseFamille = QStringLiteral(" 5 000 ");
        QVERIFY(QCoro::waitFor(e.tuition->updateParametreFraisScolarite(31, amounts)).outcome.saved());
        QJsonObject put = e.f.backend.requestsTo("PUT", "/parametres-frais-scolarite/31").last().json().toObject();
        // No list given: the stored instalments stay and make the amount.
        QCOMPARE(put.value("montant").toString(), QStringLiteral("900000"));
        QCOMPARE(put.value("montants_tranches").toArray(), (QJsonArray{300000, 300000, 300000}));
        // The spaces are removed inside the number as well as around it: " 5 000 " becomes "5000".
        // remise_annuelle was not given at all and goes out as "0".
        QCOMPARE(put.value("remise_famille").toString(), QStringLiteral("5000"));
        QCOMPARE(put.value("remise_annuelle").toString(), QStringLiteral("0"));
        // An emptied list goes as an empty list; the amount is the one typed.
        amounts.montantsTranches = QList<qint64>();
        // The list is now set but empty, which is not the same as unset: the stored instalments
        // are dropped, there is nothing to add up, and "1 000" goes out as "1000".
        QVERIFY(QCoro::waitFor(e.tuition->updateParametreFraisScolarite(31, amounts)).outcome.saved());
        put = e.f.backend.requestsTo("PUT", "/parametres-frais-scolarite/31").last().json().toObject();
        QCOMPARE(put.value("montant").toString(), QStringLiteral("1000"));
        QCOMPARE(put.value("montants_tranches").toArray(), QJsonArray());

        // A class changed offline goes out with the change.
        e.f.goOffline();
        ParametrePaiementApiService::Values parametre;
        parametre.nom = QStringLiteral("frais_reinscription");
        parametre.montant = 90000;
        parametre.classeId = 5;
        parametre.classeNom = QStringLiteral("CP1");
        // Being offline, the change is only stored; the request read further down is the one the
        // step sends after goOnline().
        QVERIFY(QCoro::waitFor(e.paiement->updateParametrePaiement(32, parametre, true)).outcome.keptLocally());
        e.f.goOnline();
        QVERIFY(QCoro::waitFor(e.f.sync->runStepExclusive(ParametrePaiementApiService::kStep)));
        const QJsonObject sent = e.f.backend.requestsTo("PUT", "/parametres-paiement/32").last().json().toObject();
        // The planted row has class 3, so a 5 can only come from the offline change. A request
        // without the class would read as 0 here.
        QCOMPARE(sent.value("classe_id").toInt(), 5);
        QCOMPARE(sent.value("montant").toDouble(), 90000.0);

        FraisFournitureApiService::Values frais;
        frais.nom = QStringLiteral("  Cahiers ");
        frais.montant = 30000;
        QVERIFY(QCoro::waitFor(e.fournitures->create(frais)).outcome.saved());
        const QJsonObject created = e.f.backend.requestsTo("POST", "/frais-fournitures").last().json().toObject();
        QCOMPARE(created.value("nom").toString(), QStringLiteral("Cahiers"));
        // The values above set no `statut`, so a new fee goes out as active by default.
        QCOMPARE(created.value("statut").toBool(), true);
    }

    // A tuition setting created for a class and year the back end holds
    // already (422 "existe déjà") takes over the back end's setting of that
    // year, not another year's, gives it the new amounts and ends synced.
    void duplicateTuitionUpdatesTheSameYear()
    {
        // Works in two stages: a creation made offline, then a step in which the back end refuses
        // it as a duplicate, lists its settings and accepts an update. The checks follow the local
        // row's disappearance and the amounts that replace the back end's.
        FeeEnv e;
        e.f.goOffline();
        ParametreFraisScolariteApiService::Values values;
        values.classeId = 5;
        values.anneeId = 2;
        values.montantsTranches = QList<qint64>{400000, 400000};
        // No amount is given, so it is the sum of the instalments: 400000 + 400000 = 800000.
        const auto made = QCoro::waitFor(e.tuition->createParametreFraisScolarite(values));
        QVERIFY(made.outcome.keptLocally());
        const qint64 local = idOfText(made.record->id);
        QVERIFY(local < 0);
        QCOMPARE(e.row("parametre_frais_scolarite", local).value("montant").toString(), QStringLiteral("800000"));

        e.f.goOnline();
        e.f.backend.on("POST", "/parametres-frais-scolarite",
                       ScriptedAnswer::json(422, Envelope().success(false).message(
                                                     QStringLiteral("Un paramètre existe déjà pour cette classe"))));
        // The back end ignores the year filter: both years are listed.
        auto year2 = std::make_shared<QString>(QStringLiteral("600000"));
        // Setting 70 of year 1 comes first, so code that took the first row listed would change
        // the wrong year. The amount of setting 71 sits in a shared string, starting at 600000,
        // because this handler and the PUT handler both need it and outlive the statement that set
        // them up; a list read after the update shows the new amount.
        e.f.backend.on("GET", "/parametres-frais-scolarite", [year2](const RecordedRequest &) {
            return feesListOf({serverSettingJson(70, 1, QStringLiteral("500000")), serverSettingJson(71, 2, *year2)});
        });
        // Acts as a back end that stores what it is sent: it remembers the amount for later lists
        // and echoes the body with the fields a stored record has.
        e.f.backend.on("PUT", "/parametres-frais-scolarite/{}", [year2](const RecordedRequest &r) {
            QJsonObject body = r.json().toObject();
            *year2 = body.value("montant").toString();
            body.insert("id", 71);
            body.insert("annee_id", 2);
            body.insert("instance_id", kFeesInstance);
            body.insert("created_at", kFeeServerAt);
            // One year later than the listed copy's 2030, so the answer to the update is the
            // newest version of setting 71.
            body.insert("updated_at", "2031-01-01T08:00:00.000000Z");
            return ScriptedAnswer::json(200, Envelope().success(true).data(body));
        });
        QVERIFY(QCoro::waitFor(e.f.sync->runStepExclusive(ParametreFraisScolariteApiService::kStep)));

        QCOMPARE(e.f.backend.count("PUT", "/parametres-frais-scolarite/70"), 0);
        QCOMPARE(e.f.backend.count("PUT", "/parametres-frais-scolarite/71"), 1);
        const QJsonObject put = e.f.backend.requestsTo("PUT", "/parametres-frais-scolarite/71").first().json().toObject();
        // The amounts typed here win over the 600000 the back end held.
        QCOMPARE(put.value("montant").toString(), QStringLiteral("800000"));
        QCOMPARE(put.value("montants_tranches").toArray(), (QJsonArray{400000, 400000}));
        // The negative row must be gone, not just marked: otherwise the class would have two
        // settings for the year, one local and one under id 71.
        QVERIFY(e.row("parametre_frais_scolarite", local).isEmpty());
        QCOMPARE(e.row("parametre_frais_scolarite", 71).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(e.row("parametre_frais_scolarite", 71).value("montant").toString(), QStringLiteral("800000"));
        // Refused once and then taken over: the creation is not tried a second time within the
        // step.
        QCOMPARE(e.f.backend.count("POST", "/parametres-frais-scolarite"), 1);
    }

    // A list read replaces a year's synced rows only when it is the year's
    // whole list (page 1 of 1, no search, no other filter); a later page or
    // a filtered one keeps the rows it does not show. Waiting rows stay.
    void listReadKeepsWhatItDoesNotShow_data()
    {
        QTest::addColumn<QString>("service");
        QTest::newRow("tuition") << "tuition";
        QTest::newRow("payment parameters") << "paiement";
    }
    // The table starts with the synced rows 1, 2 and 3 and the waiting row 9, and the back end
    // lists row 4 alone. Three reads, from partial to complete, show by the row count which rows
    // were removed.
    void listReadKeepsWhatItDoesNotShow()
    {
        QFETCH(QString, service);
        FeeEnv e;
        const bool tuition = service == QLatin1String("tuition");
        const QString table = tuition ? ParametreFraisScolariteApiService::kTable : ParametrePaiementApiService::kTable;
        const QString route = tuition ? ParametreFraisScolariteApiService::kResource : ParametrePaiementApiService::kResource;
        for (qint64 id : {1, 2, 3}) {
            if (tuition)
                e.storedSetting(id);
            else
                e.storedParametre(id, QStringLiteral("frais_%1").arg(id));
        }
        if (tuition)
            e.storedSetting(9, 2, QStringLiteral("pending"));
        else
            e.storedParametre(9, QStringLiteral("frais_9"), 2, QStringLiteral("pending"));
        const QJsonObject listed = tuition ? serverSettingJson(4) : serverParametreJson(4, QStringLiteral("frais_4"));
        // With one row per page, the total is also the number of pages, hence the name: read(2, 2,
        // ...) is page 2 of 2 and read(1, 1, ...) is the whole list. The list is scripted anew on
        // each call, since its paging changes.
        const auto read = [&](int page, int lastPageTotal, const QString &search) {
            e.f.backend.on("GET", route, feesListOf({listed}, page, 1, lastPageTotal));
            if (tuition) {
                ParametreFraisScolariteApiService::ListQuery q;
                q.page = page;
                q.pageSize = 1;
                q.anneeId = 2;
                q.search = search;
                q.skipPendingSync = true;
                return QCoro::waitFor(e.tuition->page(q)).ok();
            }
            ParametrePaiementApiService::ListQuery q;
            q.page = page;
            q.pageSize = 1;
            q.anneeId = 2;
            q.search = search;
            return QCoro::waitFor(e.paiement->page(q)).ok();
        };
        // Page 2 of 2 shows row 4 only. It is added to the four planted rows, and none of them may
        // go: 4 + 1 = 5.
        QVERIFY(read(2, 2, QString()));
        QCOMPARE(e.count(table), 5);
        // Page 1 of 1, but filtered by a search, so a row it leaves out may still exist on the
        // back end. The count stays at 5.
        QVERIFY(read(1, 1, QStringLiteral("frais")));
        QCOMPARE(e.count(table), 5);
        // Now complete: rows 1, 2 and 3 are synced and not listed, so they leave the table. Row 4
        // is listed and row 9 is waiting, which makes 2.
        QVERIFY(read(1, 1, QString()));
        // The year's whole list: the synced rows it does not name are gone.
        QCOMPARE(e.count(table), 2);
        QCOMPARE(e.row(table, 9).value("sync_status").toString(), QStringLiteral("pending"));
        QCOMPARE(e.row(table, 4).value("sync_status").toString(), QStringLiteral("synced"));
    }

    // Offline, the pages are the local table's with the same query.
    void localPages()
    {
        FeeEnv e;
        e.f.goOffline();
        // Odd ids get one name and even ids the other, so there are 20 rows of each.
        for (qint64 id = 1; id <= 40; ++id)
            e.storedParametre(id, id % 2 ? QStringLiteral("frais_inscription") : QStringLiteral("frais_reinscription"));
        ParametrePaiementApiService::ListQuery q;
        // 40 rows at 30 a page make 2 pages. Page 3 is past the end: it is a valid answer with no
        // items, and the total and last page still tell the caller where to go back to.
        q.page = 3;
        q.pageSize = 30;
        auto page = QCoro::waitFor(e.paiement->getParametresPaiement(q));
        QVERIFY(page.ok());
        QCOMPARE(page.value->items.size(), 0);
        QCOMPARE(page.value->lastPage, 2);
        QCOMPARE(page.value->total, qint64(40));
        q.page = 1;
        // The search ignores case and matches inside the name: "INSCRI" is found in
        // "frais_inscription" and in "frais_reinscription", so all 40 rows count.
        q.search = QStringLiteral("INSCRI");
        QCOMPARE(QCoro::waitFor(e.paiement->getParametresPaiement(q)).value->total, qint64(40));
        // Added to the search, which stays set; both must hold, and the 20 odd rows are left.
        q.nom = QStringLiteral("frais_inscription");
        QCOMPARE(QCoro::waitFor(e.paiement->getParametresPaiement(q)).value->total, qint64(20));

        for (qint64 id = 1; id <= 3; ++id)
            e.storedSetting(100 + id);
        // Settings 101 and 103 keep 900000, so a search for "1500" finds just this row, by a part
        // of its amount.
        e.db->execute("UPDATE parametre_frais_scolarite SET montant = '1500000' WHERE id = 102");
        ParametreFraisScolariteApiService::ListQuery t;
        t.search = QStringLiteral("1500");
        QCOMPARE(QCoro::waitFor(e.tuition->getParametresFraisScolarite(t)).total, qint64(1));
        // All three settings belong to the class named CP1, yet none is found: the local search
        // does not look at the class name.
        t.search = QStringLiteral("cp1");
        QCOMPARE(QCoro::waitFor(e.tuition->getParametresFraisScolarite(t)).total, qint64(0));
        // The pages above came from the table and not from a request that happened to work.
        QCOMPARE(e.f.backend.count("GET", "/parametres-paiement"), 0);
    }

    // The payment parameters' list: a refusal is a refusal (no local page),
    // a 429 says how long to wait, a server error gives the local page.
    void paymentListAnswers_data()
    {
        QTest::addColumn<int>("status");
        // Empty means that no Retry-After header is sent at all.
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("message");
        QTest::newRow("403") << 403 << QByteArray() << false << "Refusé";
        QTest::newRow("429 30 s") << 429 << QByteArray("30") << false
                                  << "Trop de requêtes. Veuillez patienter 30 seconde(s).";
        // A wait of 0 seconds gives no number worth showing, so the message falls back to a
        // general one.
        QTest::newRow("429 0 s") << 429 << QByteArray("0") << false
                                 << "Trop de requêtes. Veuillez patienter quelques instants.";
        QTest::newRow("500") << 500 << QByteArray() << true << "";
    }
    // One row is planted in each case, so a local page could be given for any status. That it is
    // given for the 500 alone shows that the service tells a refusal from a failure of the server.
    void paymentListAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(bool, local);
        QFETCH(QString, message);
        FeeEnv e;
        e.storedParametre(1, QStringLiteral("frais_inscription"));
        // The envelope says "Refusé" for every status. It reaches the user for the 403, while the
        // messages expected for the 429 are made by the service from the header.
        ScriptedAnswer answer = ScriptedAnswer::json(status, Envelope().success(false).message(QStringLiteral("Refusé")));
        if (!retryAfter.isEmpty())
            answer.withHeader("Retry-After", retryAfter);
        e.f.backend.on("GET", "/parametres-paiement", answer);
        const auto read = QCoro::waitFor(e.paiement->getParametresPaiement(ParametrePaiementApiService::ListQuery()));
        QCOMPARE(read.ok(), local);
        if (local)
            QCOMPARE(read.value->total, qint64(1));
        else
            QCOMPARE(read.failure.value("message").toString(), message);
    }

    // The registration fees are read online only; offline both fail.
    void registrationFeeReads()
    {
        FeeEnv e;
        // Turned into plain JSON so that `montant` can be added at the top level, beside `data`;
        // the envelope methods used here fill the standard parts.
        QJsonObject body = Envelope().success(true).data(serverParametreJson(8)).toJson();
        body.insert("montant", 150000);
        e.f.backend.on("GET", "/parametres-paiement/frais-inscription", ScriptedAnswer::json(200, body));
        // This answer has no message, so the text checked below has to come from the Retry-After
        // header.
        e.f.backend.on("GET", "/parametres-paiement/frais-reinscription",
                       ScriptedAnswer::json(429, Envelope().success(false)).withHeader("Retry-After", "30"));
        const QVariantMap fee = QCoro::waitFor(e.paiement->getFraisInscription(2, kFeesInstance));
        QVERIFY(fee.value("success").toBool());
        QCOMPARE(fee.value("data").toMap().value("id").toInt(), 8);
        QCOMPARE(fee.value("montant").toInt(), 150000);
        // Both arguments must reach the back end as query items; without the year or the instance
        // the fee of another one could be returned.
        const QUrlQuery query = e.f.backend.requestsTo("GET", "/parametres-paiement/frais-inscription").first().query;
        QCOMPARE(query.queryItemValue("annee_id"), QStringLiteral("2"));
        QCOMPARE(query.queryItemValue("instance_id"), QString::number(kFeesInstance));
        const QVariantMap busy = QCoro::waitFor(e.paiement->getFraisReinscription(2, kFeesInstance));
        QVERIFY(!busy.value("success").toBool());
        QCOMPARE(busy.value("message").toString(), QStringLiteral("Trop de requêtes. Veuillez patienter 30 seconde(s)."));
        // No answer at all: a failure, nothing read or stored here.
        e.f.backend.on("GET", "/parametres-paiement/frais-inscription", ScriptedAnswer::dropped());
        // The session is still online here: the connection is dropped without an answer. The
        // earlier success for the same call is not reused.
        const QVariantMap offline = QCoro::waitFor(e.paiement->getFraisInscription(2, kFeesInstance));
        QVERIFY(!offline.value("success").toBool());
        // The fee read successfully above, id 8, was not stored either; these reads leave the
        // table alone.
        QCOMPARE(e.count("parametres_paiement"), 0);
    }

    // The supplies switch lives on the back end: offline it is neither read
    // nor changed, and nothing is stored.
    void suppliesSwitch()
    {
        FeeEnv e;
        // The switch comes as the number 1 and must be read as true.
        e.f.backend.on("GET", "/frais-fournitures/module-setting",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"is_frais_fourniture", 1}})));
        // The answer carries neither the new state nor a message, so the `enabled` and the text
        // checked below come from the service.
        e.f.backend.on("PUT", "/frais-fournitures/module-setting",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject())));
        const auto read = QCoro::waitFor(e.fournitures->getModuleSetting());
        QVERIFY(read.ok());
        QCOMPARE(*read.value, true);
        const auto changed = QCoro::waitFor(e.fournitures->updateModuleSetting(false));
        QVERIFY(changed.ok());
        QCOMPARE(changed.value->enabled, false);
        QCOMPARE(changed.value->message, QStringLiteral("Frais de fournitures désactivés"));
        // Compares the whole body: the flag goes out as a boolean, with nothing else beside it.
        QCOMPARE(e.f.backend.requestsTo("PUT", "/frais-fournitures/module-setting").first().json().toObject(),
                 (QJsonObject{{"is_frais_fourniture", false}}));

        e.f.goOffline();
        const auto offlineRead = QCoro::waitFor(e.fournitures->getModuleSetting());
        QVERIFY(!offlineRead.ok());
        // Reading offline fails instead of guessing a state. The failure is flagged fromCache, so
        // a caller must look at ok() and not take that flag as a sign of stored data.
        QCOMPARE(offlineRead.failure.value("message").toString(), QStringLiteral("Hors ligne"));
        QVERIFY(offlineRead.failure.value("fromCache").toBool());
        const auto offlineChange = QCoro::waitFor(e.fournitures->updateModuleSetting(true));
        QVERIFY(!offlineChange.ok());
        QCOMPARE(offlineChange.failure.value("message").toString(),
                 QStringLiteral("Connexion requise pour modifier ce paramètre"));
        // Still the one request from the online change: the offline attempt was turned down before
        // anything was sent.
        QCOMPARE(e.f.backend.count("PUT", "/frais-fournitures/module-setting"), 1);
    }

    // A supplies list read stores the fees and gives each its local state;
    // a fee edited here keeps its edit.
    void suppliesListRead()
    {
        FeeEnv e;
        e.storedFrais(70, QStringLiteral("Cahiers"));
        // The row is waiting and its change of 2031 is later than the back end's 2030 copy, so the
        // list read must not overwrite it.
        e.db->execute("UPDATE frais_fournitures SET sync_status = 'pending', updated_at = '2031-01-01T00:00:00.000' "
                      "WHERE id = 70");
        QJsonObject body = Envelope().success(true).data(QJsonArray{serverFraisJson(70), serverFraisJson(71)})
                               .pagination(1, 50, 2).toJson();
        // The switch is sent beside the list, not inside it; reading the page is what sets
        // lastModuleFlag().
        body.insert("is_frais_fourniture", true);
        e.f.backend.on("GET", "/frais-fournitures", ScriptedAnswer::json(200, body));
        const auto page = QCoro::waitFor(e.fournitures->page(FraisFournitureApiService::ListQuery()));
        QVERIFY(page.ok());
        QCOMPARE(page.value->items.size(), 2);
        // The items keep the order of the answer, 70 then 71, and carry the state of the local
        // row: "pending" for the edited one, "synced" for the one just stored.
        QCOMPARE(page.value->items.at(0).syncStatus.value_or(QString()), QStringLiteral("pending"));
        QCOMPARE(page.value->items.at(1).syncStatus.value_or(QString()), QStringLiteral("synced"));
        QCOMPARE(e.fournitures->lastModuleFlag(), std::optional<bool>(true));
        // The back end listed 30000; the local 25000 stands until the edit has been sent.
        QCOMPARE(e.row("frais_fournitures", 70).value("montant").toInt(), 25000);
        QCOMPARE(e.row("frais_fournitures", 71).value("sync_status").toString(), QStringLiteral("synced"));
        QVERIFY(!e.f.backend.requestsTo("GET", "/frais-fournitures").first().query.hasQueryItem("instance_id"));
    }

    // A tuition setting, a payment parameter and a supplies fee made
    // offline: the run sends each once (a second run sends nothing), each
    // ends under the back end's id; the offline registration fee is found
    // by the fee computation's lookup before.
    void offlineCreationsSentOnce()
    {
        // Uses declared resources instead of scripted answers, so the fake back end itself takes
        // in what is posted and a second run meets the result of the first.
        FeeEnv e;
        auto &settings = e.f.declare("/parametres-frais-scolarite", {"montant"}, {"classe_id", "annee_id", "instance_id"});
        auto &parametres = e.f.declare("/parametres-paiement", {"nom"}, {"nom", "annee_id", "classe_id", "instance_id"});
        auto &frais = e.f.declare("/frais-fournitures", {"nom"}, {"nom", "annee_id"});
        Q_UNUSED(settings);
        Q_UNUSED(parametres);
        Q_UNUSED(frais);
        e.f.goOffline();
        ParametreFraisScolariteApiService::Values tuition;
        tuition.classeId = 5;
        tuition.anneeId = 2;
        // 500000 + 250000 + 250000 = 1000000, the amount checked in the last line of this test.
        tuition.montantsTranches = QList<qint64>{500000, 250000, 250000};
        QVERIFY(QCoro::waitFor(e.tuition->createParametreFraisScolarite(tuition)).outcome.keptLocally());
        ParametrePaiementApiService::Values inscription;
        inscription.nom = QStringLiteral("frais_inscription");
        inscription.montant = 150000;
        inscription.anneeId = 2;
        QVERIFY(QCoro::waitFor(e.paiement->createParametrePaiement(inscription)).outcome.keptLocally());
        FraisFournitureApiService::Values fourniture;
        fourniture.nom = QStringLiteral("Cahiers");
        fourniture.montant = 30000;
        fourniture.anneeId = 2;
        QVERIFY(QCoro::waitFor(e.fournitures->create(fourniture)).outcome.keptLocally());

        // The parameter was created without a class, and is found when class 5 is asked for. Its
        // negative id shows that the lookup sees a row that has not been sent yet.
        const auto found =
            QCoro::waitFor(e.paiement->dao().getLatestByNom(QStringLiteral("frais_inscription"), 5, kFeesInstance, 2));
        QVERIFY(found.has_value());
        QVERIFY(*found->id < 0);
        QCOMPARE(found->montant, 150000.0);

        e.f.goOnline();
        // The first round sends the three records; the second must find nothing waiting. The
        // counts of 1 below cover both rounds.
        for (int run = 0; run < 2; ++run)
            for (const QString &step : {ParametrePaiementApiService::kStep, FraisFournitureApiService::kStep,
                                        ParametreFraisScolariteApiService::kStep})
                QVERIFY(QCoro::waitFor(e.f.sync->runStepExclusive(step)));
        QCOMPARE(e.f.backend.count("POST", "/parametres-frais-scolarite"), 1);
        QCOMPARE(e.f.backend.count("POST", "/parametres-paiement"), 1);
        QCOMPARE(e.f.backend.count("POST", "/frais-fournitures"), 1);
        for (const QString table : {"parametre_frais_scolarite", "parametres_paiement", "frais_fournitures"}) {
            // No negative id is left and exactly one row is synced, so the local row was moved to
            // the back end's id and not left beside a second copy.
            QCOMPARE(e.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id < 0").arg(table)).toInt(), 0);
            QCOMPARE(e.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE sync_status = 'synced'").arg(table))
                         .toInt(),
                     1);
        }
        // No WHERE is needed, as the loop above showed a single synced row and no local one.
        QCOMPARE(e.db->queryValue("SELECT montant FROM parametre_frais_scolarite").toString(), QStringLiteral("1000000"));
    }
};

TAVELO_TEST(FeeServicesTest)

#include "fee_services_test.moc"
