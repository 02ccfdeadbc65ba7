/*
 * Checks how payment parameters, supplies fees and tuition settings travel between the local
 * database and the back end. A test seeds rows straight through SQL, scripts the back end's
 * answers, runs one step or a whole sync through SyncService, then reads back both the recorded
 * requests and the stored rows. The sign of a row's id, its sync_status and its synced_at stand
 * for its past: a negative id with no synced_at was created here, while "pending" with a synced_at
 * was changed after an earlier sync. Rows must be seeded and answers scripted before the run
 * starts, since the step reads both while it works.
 */
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/test_registry.h"

#include "app/database/daos/frais_fourniture_dao.h"
#include "app/database/daos/parametre_frais_scolarite_dao.h"
#include "app/database/daos/parametre_paiement_dao.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

// Seeded rows carry the 2024 date and server copies the 2030 one, so the server's copy is the
// newer of the two. When a pull leaves a local row alone, its sync_status is the reason, not its
// date.
const QString kFeeOld = QStringLiteral("2024-01-01T08:00:00.000");
const QString kFeeNew = QStringLiteral("2030-01-01T08:00:00.000Z");
constexpr qint64 kFeeInstance = synctest::Env::kInstance;

// Qt SQL binds an invalid QVariant as NULL, which lets callers pass QVariant() for a missing class
// or a missing list of instalments.
QVariant orNull(const QVariant &value)
{
    return value.isValid() ? value : QVariant();
}

// The status and everSynced are set apart from each other, because a class can be "pending" and
// still known to the server. With everSynced, class 5 gets the uuid "u5" and a synced_at; without
// it both are NULL.
void insertClasse(synctest::Env &env, qint64 id, const QString &status, bool everSynced)
{
    env.db->execute(QStringLiteral("INSERT INTO classes (id, uuid, nom, cycle, instance_id, is_deleted, created_at, "
                                   "updated_at, synced_at, sync_status) VALUES (?, ?, ?, 'Primaire', ?, 0, ?, ?, ?, ?)"),
                    {id, everSynced ? QVariant(QStringLiteral("u%1").arg(id)) : QVariant(),
                     QStringLiteral("Classe %1").arg(id), kFeeInstance, kFeeOld, kFeeOld, everSynced ? QVariant(kFeeOld) : QVariant(),
                     status});
}

// The amount 100000, year 2 and class 3 are fixed here and checked later in the request bodies and
// the stored rows, so changing them breaks those checks. A row that is both deleted and "pending"
// is a deletion still to be sent.
void insertParametre(synctest::Env &env, qint64 id, const QString &nom, const QString &status, bool deleted,
                     bool everSynced)
{
    env.db->execute(QStringLiteral("INSERT INTO parametres_paiement (id, nom, montant, description, is_deleted, "
                                   "instance_id, annee_id, classe_id, classe_nom, created_at, updated_at, synced_at, "
                                   "sync_status) VALUES (?, ?, 100000, 'Droits', ?, ?, 2, 3, 'CP1', ?, ?, ?, ?)"),
                    {id, nom, deleted ? 1 : 0, kFeeInstance, kFeeOld, kFeeOld, everSynced ? QVariant(kFeeOld) : QVariant(), status});
}

// Statut is stored as the integer 1, while the push is expected to send a JSON boolean.
void insertFrais(synctest::Env &env, qint64 id, const QString &nom, const QString &status, bool everSynced)
{
    env.db->execute(QStringLiteral("INSERT INTO frais_fournitures (id, nom, montant, statut, is_deleted, instance_id, "
                                   "annee_id, created_at, updated_at, synced_at, sync_status) "
                                   "VALUES (?, ?, 25000, 1, 0, ?, 2, ?, ?, ?, ?)"),
                    {id, nom, kFeeInstance, kFeeOld, kFeeOld, everSynced ? QVariant(kFeeOld) : QVariant(), status});
}

// The three discounts hold three different cases on purpose: an empty text, NULL and "10 000" with
// a space. The amount is text too, so a test can pass "120 000" and see how the spaces are
// handled.
void insertSetting(synctest::Env &env, qint64 id, const QVariant &classeId, const QString &montant,
                   const QVariant &tranches, const QString &status, bool everSynced)
{
    env.db->execute(QStringLiteral("INSERT INTO parametre_frais_scolarite (id, montant, montants_tranches, "
                                   "remise_annuelle, remise_famille, remise_normale, status, annee_id, classe_id, "
                                   "instance_id, is_deleted, created_at, updated_at, synced_at, sync_status) "
                                   "VALUES (?, ?, ?, '', NULL, '10 000', 'actif', 2, ?, ?, 0, ?, ?, ?, ?)"),
                    {id, montant, orNull(tranches), orNull(classeId), kFeeInstance, kFeeOld, kFeeOld,
                     everSynced ? QVariant(kFeeOld) : QVariant(), status});
}

// Year, class and establishment match those of insertParametre, so a pulled row belongs with the
// seeded ones.
QJsonObject serverParametre(qint64 id, const QString &nom)
{
    return {{"id", id},       {"nom", nom},           {"montant", 100000},   {"classe_id", 3},
            {"annee_id", 2},  {"instance_id", kFeeInstance}, {"created_at", kFeeNew}, {"updated_at", kFeeNew}};
}

// The amount is 30000 where insertFrais stores 25000, so the server's copy differs from the local
// one in more than its name.
QJsonObject serverFrais(qint64 id, const QString &nom)
{
    return {{"id", id}, {"nom", nom}, {"montant", 30000}, {"statut", true}, {"annee_id", 2},
            {"instance_id", kFeeInstance}, {"created_at", kFeeNew}, {"updated_at", kFeeNew}};
}

// Amount and instalments are plain JSON values so that a test can choose their JSON type; the
// tests here pass the amount as text.
QJsonObject serverSetting(qint64 id, qint64 classeId, const QJsonValue &montant,
                          const QJsonValue &tranches = QJsonArray())
{
    return {{"id", id},
            {"classe_id", classeId},
            {"montant", montant},
            {"montants_tranches", tranches},
            {"status", "actif"},
            {"annee_id", 2},
            {"instance_id", kFeeInstance},
            {"created_at", kFeeNew},
            {"updated_at", kFeeNew}};
}

// The server's copy of what was sent, under `id`.
QJsonObject echoed(const RecordedRequest &request, qint64 id)
{
    QJsonObject body = request.json().toObject();
    // Inserting into a QJsonObject replaces a key that is already there, so the instance_id and
    // dates given here win over those sent. A field the request left out stays missing from the
    // answer as well.
    body.insert("id", id);
    body.insert("instance_id", kFeeInstance);
    body.insert("created_at", kFeeNew);
    body.insert("updated_at", kFeeNew);
    return body;
}

// The total equals the number of items on a page of 50, so a short list announces itself as
// complete and the pull has no second page to ask for.
ScriptedAnswer feeListOf(const QJsonArray &items)
{
    return ScriptedAnswer::json(200, Envelope().success(true).data(items).pagination(1, 50, int(items.size())));
}

// Keeps the order in which the requests arrived, which is what the order checks rely on. The query
// is not part of the text: a pull of page 1 still reads "GET /parametres-paiement".
QStringList calls(const synctest::Env &env)
{
    QStringList out;
    for (const RecordedRequest &r : env.backend.requests())
        out << r.method + QLatin1Char(' ') + r.route;
    return out;
}

// The tests unpack this as [step, route], so the order of the two members matters: both are
// QString, and swapping them would still compile.
struct TableStep {
    QString step;
    QString route;
};

// A name other than the first two falls through to the tuition step, so a fourth table would need
// its own branch here.
TableStep stepOf(const QString &table)
{
    if (table == QLatin1String("parametres_paiement"))
        return {"syncParametresPaiement", "/parametres-paiement"};
    if (table == QLatin1String("frais_fournitures"))
        return {"syncFraisFournitures", "/frais-fournitures"};
    return {"syncParametresFraisScolarite", "/parametres-frais-scolarite"};
}

// A row created here under id -7, ready to be sent (its class is synced).
void insertNewRow(synctest::Env &env, const QString &table)
{
    // Only the tuition setting refers to class 5, and it would be held back if that class were not
    // synced. The payment parameter keeps the fixed class 3 of insertParametre, for which no row
    // exists.
    insertClasse(env, 5, "synced", true);
    if (table == QLatin1String("parametres_paiement"))
        insertParametre(env, -7, "frais_examen", "pending", false, false);
    else if (table == QLatin1String("frais_fournitures"))
        insertFrais(env, -7, "Cahiers", "pending", false);
    else
        insertSetting(env, -7, 5, "150000", QVariant(), "pending", false);
}

// The column name must stay "table", since the test functions fetch it by that name.
void addTables()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("payment parameter") << "parametres_paiement";
    QTest::newRow("supplies fee") << "frais_fournitures";
    QTest::newRow("tuition fee") << "parametre_frais_scolarite";
}

// Goes through the model's own parser, so the checks compare amounts and do not depend on how the
// list is written in the column.
QList<qint64> tranchesOf(const QVariantMap &row)
{
    return ParametreFraisScolarite::parseMontantsTranches(row.value("montants_tranches"));
}

} // namespace

// Qt Test calls a slot once for each row of its matching _data slot. Each call builds a fresh Env
// and then the service on top of it; being declared first, the Env is destroyed last and outlives
// the service that uses it.
class FeeSettingSyncStepsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Deletions, then changes, then the pull; an update keeps the stored
    // class; a create takes the server's id in place of the local one.
    void paymentParametersPushThenPull()
    {
        synctest::Env env;
        // One row for each kind of push: 10 was synced and then edited, so it goes as a PUT; -1
        // was never synced, so it goes as a POST; 11 is deleted and known to the server, so it
        // goes as a DELETE.
        insertParametre(env, 10, "frais_inscription", "pending", false, true);
        insertParametre(env, -1, "frais_reinscription", "pending", false, false);
        insertParametre(env, 11, "ancien", "pending", true, true);
        env.backend.on("DELETE", "/parametres-paiement/{}", ScriptedAnswer::json(200, Envelope().success(true)));
        env.backend.on("PUT", "/parametres-paiement/{}", ScriptedAnswer::json(200, Envelope().success(true)));
        env.backend.on("POST", "/parametres-paiement", [](const RecordedRequest &r) {
            return ScriptedAnswer::json(201, Envelope().success(true).data(echoed(r, 500)));
        });
        // The list holds only row 600. Rows 10, 11 and 500 are missing from it and are still
        // expected afterwards, so a row's absence from the pull must not remove it locally.
        env.backend.on("GET", "/parametres-paiement", feeListOf({serverParametre(600, "frais_examen")}));

        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncParametresPaiement"))));

        QStringList sent = calls(env);
        QCOMPARE(sent.size(), 4);
        // Only the two ends of the order are fixed. The PUT and the POST between them may come in
        // either order, hence the checks with contains.
        QCOMPARE(sent.first(), QStringLiteral("DELETE /parametres-paiement/11"));
        QCOMPARE(sent.last(), QStringLiteral("GET /parametres-paiement"));
        QVERIFY(sent.contains("PUT /parametres-paiement/10"));
        QVERIFY(sent.contains("POST /parametres-paiement"));
        const QJsonObject update = env.backend.requestsTo("PUT", "/parametres-paiement/10").first().json().toObject();
        QCOMPARE(update.value("nom").toString(), QStringLiteral("frais_inscription"));
        QCOMPARE(update.value("montant").toDouble(), 100000.0);
        // The class is left out of an update, yet the stored row must still have class 3 once the
        // push is done; the check on row 10 below covers that half.
        QVERIFY(!update.contains("classe_id"));
        const QJsonObject create = env.backend.requestsTo("POST", "/parametres-paiement").first().json().toObject();
        QCOMPARE(create.value("classe_id").toInt(), 3);
        QCOMPARE(create.value("annee_id").toInt(), 2);
        const QUrlQuery pull = env.backend.requestsTo("GET", "/parametres-paiement").first().query;
        QCOMPARE(pull.queryItemValue("page"), QStringLiteral("1"));
        QCOMPARE(pull.queryItemValue("per_page"), QStringLiteral("50"));

        // A deletion the server accepted leaves the row in place, still flagged as deleted but
        // "synced", so it no longer counts as work to send.
        QCOMPARE(env.row("parametres_paiement", 11).value("is_deleted").toInt(), 1);
        QCOMPARE(env.row("parametres_paiement", 11).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(env.row("parametres_paiement", 10).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(env.row("parametres_paiement", 10).value("classe_id").toInt(), 3);
        // An empty map means there is no row under that id. The row now lives under 500, the id
        // taken from the server's answer, with server_id set to the same number.
        QVERIFY(env.row("parametres_paiement", -1).isEmpty());
        QCOMPARE(env.row("parametres_paiement", 500).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(env.row("parametres_paiement", 500).value("server_id").toLongLong(), 500);
        QCOMPARE(env.db->queryValue("SELECT COUNT(*) FROM parametres_paiement WHERE id < 0").toInt(), 0);
        QCOMPARE(env.row("parametres_paiement", 600).value("nom").toString(), QStringLiteral("frais_examen"));
        // The step ran by itself, so progress and status still show the values it set and no later
        // step has overwritten them.
        QCOMPARE(service.progress(), 85);
        QCOMPARE(service.status(), QStringLiteral("pulling_parametres_paiement"));
    }

    // A pending local row waits for its own push even when the server's copy
    // is newer; a synced one takes the server's values.
    void suppliesPullLeavesPendingRowsAlone()
    {
        synctest::Env env;
        // Both rows were synced before, but only 20 has a change waiting. The 503 below keeps that
        // change unsent, so row 20 is still "pending" when the pull brings a newer copy of it.
        insertFrais(env, 20, "Cahiers", "pending", true);
        insertFrais(env, 21, "Stylos", "synced", true);
        env.backend.on("PUT", "/frais-fournitures/{}",
                       ScriptedAnswer::json(503, Envelope().success(false).message("Maintenance")));
        env.backend.on("GET", "/frais-fournitures",
                       feeListOf({serverFrais(20, "Cahiers serveur"), serverFrais(21, "Stylos serveur")}));

        SyncService service(env.options());
        // The step reports success although the PUT failed: trouble with a single row does not
        // fail the step, and the pull still follows.
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncFraisFournitures"))));

        QCOMPARE(calls(env), (QStringList{"PUT /frais-fournitures/20", "GET /frais-fournitures"}));
        const QJsonObject sent = env.backend.requestsTo("PUT", "/frais-fournitures/20").first().json().toObject();
        // QJsonValue::toBool gives false for a number, so this check would fail if the stored
        // integer 1 were sent as it is.
        QCOMPARE(sent.value("statut").toBool(), true);
        QCOMPARE(sent.value("annee_id").toInt(), 2);
        QCOMPARE(env.row("frais_fournitures", 20).value("nom").toString(), QStringLiteral("Cahiers"));
        QCOMPARE(env.row("frais_fournitures", 20).value("sync_status").toString(), QStringLiteral("pending"));
        QCOMPARE(env.row("frais_fournitures", 21).value("nom").toString(), QStringLiteral("Stylos serveur"));
        QCOMPARE(service.status(), QStringLiteral("syncing_frais_fournitures"));
        // A passing server fault is no refusal: nothing enters the log.
        QVERIFY(service.syncErrorLogs().isEmpty());
    }

    // A new setting is sent only once its class is known to the back end.
    void newSettingWaitsForItsClass_data()
    {
        QTest::addColumn<QVariant>("classeId");
        QTest::newRow("no class") << QVariant();
        QTest::newRow("temporary class id") << QVariant(-4);
        // This id is positive, so its sign does not give it away as a local one. The class was
        // inserted with everSynced false, and the setting must wait for that reason.
        QTest::newRow("class created here, never synced") << QVariant(24010112000007LL);
    }
    void newSettingWaitsForItsClass()
    {
        QFETCH(QVariant, classeId);
        synctest::Env env;
        // This class is seeded for all the data rows, but only the last one points at it. Class -4
        // has no row at all, which must hold the setting back just the same.
        insertClasse(env, 24010112000007LL, "pending", false);
        insertSetting(env, -3, classeId, "150000", QVariant(), "pending", false);
        env.emptyList("/parametres-frais-scolarite");

        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncParametresFraisScolarite"))));

        QCOMPARE(env.backend.count("POST", "/parametres-frais-scolarite"), 0);
        // Waiting is not an error: the setting stays "pending", so a later run can send it once
        // its class has been synced.
        QCOMPARE(env.row("parametre_frais_scolarite", -3).value("sync_status").toString(), QStringLiteral("pending"));
        QCOMPARE(service.progress(), 99);
    }

    // The instalments make the annual amount; discounts travel without
    // spaces, an empty one as "0"; the server's id replaces the local one.
    void newSettingSendsTheSumOfItsInstalments()
    {
        synctest::Env env;
        insertClasse(env, 5, "synced", true);
        // The stored amount is "0" while the instalments add up to 100000 + 50000 = 150000, so the
        // check shows which of the two is sent.
        insertSetting(env, -3, 5, "0", QStringLiteral("[100000, 50000]"), "pending", false);
        env.backend.on("POST", "/parametres-frais-scolarite", [](const RecordedRequest &r) {
            return ScriptedAnswer::json(201, Envelope().success(true).data(echoed(r, 700)));
        });
        env.emptyList("/parametres-frais-scolarite");

        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncParametresFraisScolarite"))));

        const QJsonObject sent =
            env.backend.requestsTo("POST", "/parametres-frais-scolarite").first().json().toObject();
        // Going through QVariant accepts the amount as a JSON number or as numeric text, so the
        // test does not tie the push to either. The instalments are stricter: toInteger gives 0
        // for text.
        QCOMPARE(sent.value("montant").toVariant().toLongLong(), 150000);
        QList<qint64> tranches;
        for (const QJsonValue &amount : sent.value("montants_tranches").toArray())
            tranches << amount.toInteger();
        QCOMPARE(tranches, (QList<qint64>{100000, 50000}));
        QCOMPARE(sent.value("classe_id").toInt(), 5);
        QCOMPARE(sent.value("instance_id").toInt(), int(kFeeInstance));
        // The seeded values '', NULL and "10 000" must arrive as "0", "0" and "10000". They have
        // to be JSON texts, because toString gives an empty string for a number.
        QCOMPARE(sent.value("remise_annuelle").toString(), QStringLiteral("0"));
        QCOMPARE(sent.value("remise_famille").toString(), QStringLiteral("0"));
        QCOMPARE(sent.value("remise_normale").toString(), QStringLiteral("10000"));
        // The local row has year 2, but the year is not part of a create for this table, unlike a
        // payment parameter's create, which does carry it.
        QVERIFY(!sent.contains("annee_id"));

        QVERIFY(env.row("parametre_frais_scolarite", -3).isEmpty());
        const QVariantMap stored = env.row("parametre_frais_scolarite", 700);
        QCOMPARE(stored.value("sync_status").toString(), QStringLiteral("synced"));
        // The amount was "0" before the push; the sum now stored shows that the row was rewritten
        // along with its new id.
        QCOMPARE(stored.value("montant").toString(), QStringLiteral("150000"));
        QCOMPARE(tranchesOf(stored), (QList<qint64>{100000, 50000}));
        // A single row in the whole table shows that the change of id left no second copy behind,
        // and that the empty pull removed nothing.
        QCOMPARE(env.db->queryValue("SELECT COUNT(*) FROM parametre_frais_scolarite").toInt(), 1);
    }

    // The class already has a setting on the server: that setting takes the
    // local amounts and the local row takes its id.
    void duplicateOnCreateUpdatesTheServersSetting_data()
    {
        QTest::addColumn<QString>("message");
        // The status is 422 in all three cases, which would otherwise count as a refusal for good.
        // The wording alone marks a duplicate, so it must be recognised with accents, without them
        // and in English.
        QTest::newRow("accented") << "Un paramètre existe déjà pour cette classe";
        QTest::newRow("plain") << "Parametre existe deja";
        QTest::newRow("english") << "Setting already exists";
    }
    void duplicateOnCreateUpdatesTheServersSetting()
    {
        QFETCH(QString, message);
        synctest::Env env;
        insertClasse(env, 5, "synced", true);
        insertSetting(env, -3, 5, "0", QStringLiteral("[100000, 50000]"), "pending", false);
        env.backend.on("POST", "/parametres-frais-scolarite",
                       ScriptedAnswer::json(422, Envelope().success(false).message(message)));
        // The first GET is the lookup of the existing setting and gets this list; the pull that
        // follows gets the empty one. Setting 554 belongs to class 9 and comes first, so taking
        // the first item instead of matching the class would update the wrong setting.
        env.backend.enqueue("GET", "/parametres-frais-scolarite",
                            feeListOf({serverSetting(554, 9, "70000"), serverSetting(555, 5, "90000")}));
        env.backend.on("GET", "/parametres-frais-scolarite", feeListOf({}));
        env.backend.on("PUT", "/parametres-frais-scolarite/{}", [](const RecordedRequest &r) {
            return ScriptedAnswer::json(200, Envelope().success(true).data(echoed(r, 555)));
        });

        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncParametresFraisScolarite"))));

        const QUrlQuery lookup = env.backend.requestsTo("GET", "/parametres-frais-scolarite").first().query;
        QCOMPARE(lookup.queryItemValue("classe_id"), QStringLiteral("5"));
        QCOMPARE(lookup.queryItemValue("instance_id"), QString::number(kFeeInstance));
        QCOMPARE(env.backend.count("PUT", "/parametres-frais-scolarite/554"), 0);
        const QJsonObject sent =
            env.backend.requestsTo("PUT", "/parametres-frais-scolarite/555").first().json().toObject();
        // The local sum of 150000 must win over the 90000 the server held for class 5.
        QCOMPARE(sent.value("montant").toVariant().toLongLong(), 150000);
        QVERIFY(env.row("parametre_frais_scolarite", -3).isEmpty());
        const QVariantMap stored = env.row("parametre_frais_scolarite", 555);
        QCOMPARE(stored.value("montant").toString(), QStringLiteral("150000"));
        QCOMPARE(stored.value("sync_status").toString(), QStringLiteral("synced"));
        // The 422 was resolved within the same run, so it must not remain as a logged error.
        QVERIFY(service.syncErrorLogs().isEmpty());
    }

    // The server lost the setting: it is sent again as new.
    void updateOfASettingTheServerLostRecreatesIt_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The server may report a lost setting by the status 404 or only by its message under
        // another status; both must lead to a new create.
        QTest::newRow("404") << 404 << "Introuvable";
        QTest::newRow("message") << 400 << "Paramètre non trouvé";
    }
    void updateOfASettingTheServerLostRecreatesIt()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        synctest::Env env;
        insertClasse(env, 5, "synced", true);
        // Pending with a synced_at, so it first goes out as an update of 40. With no instalments
        // there is no sum, and the amount itself is sent without its space, as "120000".
        insertSetting(env, 40, 5, "120 000", QVariant(), "pending", true);
        env.backend.on("PUT", "/parametres-frais-scolarite/{}",
                       ScriptedAnswer::json(status, Envelope().success(false).message(message)));
        env.backend.on("POST", "/parametres-frais-scolarite", [](const RecordedRequest &r) {
            return ScriptedAnswer::json(201, Envelope().success(true).data(echoed(r, 41)));
        });
        env.emptyList("/parametres-frais-scolarite");

        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncParametresFraisScolarite"))));

        QCOMPARE(env.backend.requestsTo("PUT", "/parametres-frais-scolarite/40").first().json().toObject()
                     .value("montant").toString(),
                 QStringLiteral("120000"));
        // One create is enough: the server answers with id 41, and the local row moves from 40 to
        // 41 instead of being kept twice.
        QCOMPARE(env.backend.count("POST", "/parametres-frais-scolarite"), 1);
        QVERIFY(env.row("parametre_frais_scolarite", 40).isEmpty());
        QCOMPARE(env.row("parametre_frais_scolarite", 41).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(env.row("parametre_frais_scolarite", 41).value("montant").toString(), QStringLiteral("120000"));
        QVERIFY(service.syncErrorLogs().isEmpty());
    }

    // Deletions: a row that never left this device goes without a request,
    // a row the server already lost counts as deleted, a refused one is
    // kept as an error and not sent again.
    void tuitionDeletions()
    {
        synctest::Env env;
        // Ids above 0 get a synced_at, the other two do not. Class 5 is not seeded, since a
        // deletion does not wait for its class as a create does.
        for (qint64 id : {-2LL, 0LL, 50LL, 51LL, 52LL})
            insertSetting(env, id, 5, "100000", QVariant(), "pending", id > 0);
        env.db->exec("UPDATE parametre_frais_scolarite SET is_deleted = 1");
        env.backend.on("DELETE", "/parametres-frais-scolarite/{}", [](const RecordedRequest &r) {
            // The route starts with a slash, so section 0 is empty, section 1 is the resource and
            // section 2 the id: "/parametres-frais-scolarite/51" gives "51".
            const QString id = r.route.section('/', 2);
            if (id == "51")
                return ScriptedAnswer::json(404, Envelope().success(false).message("Introuvable"));
            if (id == "52")
                return ScriptedAnswer::json(403, Envelope().success(false).message("Action non autorisée"));
            return ScriptedAnswer::json(200, Envelope().success(true));
        });
        env.emptyList("/parametres-frais-scolarite");

        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncParametresFraisScolarite"))));
        // The second run gives the refused row a chance to be sent again; the count of a single
        // DELETE for 52 below holds over both runs.
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncParametresFraisScolarite"))));

        QVERIFY(env.row("parametre_frais_scolarite", -2).isEmpty());
        QCOMPARE(env.backend.count("DELETE", "/parametres-frais-scolarite/-2"), 0);
        // Id 0 is neither a temporary negative id nor one from the server. Its row is not removed
        // and not sent, and it stays "pending" through both runs.
        QCOMPARE(env.row("parametre_frais_scolarite", 0).value("sync_status").toString(), QStringLiteral("pending"));
        QCOMPARE(env.backend.count("DELETE", "/parametres-frais-scolarite/0"), 0);
        // Row 51 was answered with 404 and must end exactly like 50, which was answered with 200.
        for (qint64 id : {50, 51}) {
            QCOMPARE(env.row("parametre_frais_scolarite", id).value("is_deleted").toInt(), 1);
            QCOMPARE(env.row("parametre_frais_scolarite", id).value("sync_status").toString(), QStringLiteral("synced"));
        }
        QCOMPARE(env.row("parametre_frais_scolarite", 52).value("sync_status").toString(), QStringLiteral("error"));
        QCOMPARE(env.backend.count("DELETE", "/parametres-frais-scolarite/52"), 1);
        // The log is searched by the local id as text, and the server's message is kept word for
        // word.
        QCOMPARE(service.lastErrorForLocalId("52"), std::optional<QString>(QStringLiteral("Action non autorisée")));
    }

    // A refusal for good is kept on the row and logged, and the row is not
    // sent again until it is edited; a passing failure is simply retried.
    void refusedChangeIsKeptAsErrorUntilEdited_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("refused");
        // In these cases 400 and 422 are final, while 401, 429 and 503 are passing. A final one
        // turns the row to "error"; a passing one leaves it "pending" for the next run.
        QTest::newRow("payment parameter refused") << "parametres_paiement" << 422 << true;
        QTest::newRow("payment parameter rate-limited") << "parametres_paiement" << 429 << false;
        QTest::newRow("supplies fee refused") << "frais_fournitures" << 400 << true;
        QTest::newRow("supplies fee server fault") << "frais_fournitures" << 503 << false;
        QTest::newRow("tuition fee refused") << "parametre_frais_scolarite" << 422 << true;
        QTest::newRow("tuition fee session expired") << "parametre_frais_scolarite" << 401 << false;
        QTest::newRow("tuition fee server fault") << "parametre_frais_scolarite" << 503 << false;
    }
    void refusedChangeIsKeptAsErrorUntilEdited()
    {
        QFETCH(QString, table);
        QFETCH(int, status);
        QFETCH(bool, refused);
        const auto [step, route] = stepOf(table);
        synctest::Env env;
        insertNewRow(env, table);
        // Message and field errors are the same for all the data rows, so within one table only
        // the status code can make the difference.
        env.backend.on("POST", route,
                       ScriptedAnswer::json(status, Envelope().success(false).message("Montant invalide").errors(
                                                        {{"montant", QJsonArray{"Le montant doit être positif"}}})));
        env.emptyList(route);

        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(step)));
        QCOMPARE(env.row(table, -7).value("sync_status").toString(),
                 refused ? QStringLiteral("error") : QStringLiteral("pending"));
        QCOMPARE(service.lastErrorForLocalId("-7").has_value(), refused);
        // The log's category is the table's name, except for tuition: the table is
        // "parametre_frais_scolarite" but the category begins with "parametres".
        if (refused)
            QCOMPARE(service.syncErrorLogs().first().category,
                     table == "parametre_frais_scolarite" ? QStringLiteral("parametres_frais_scolarite") : table);

        QVERIFY(QCoro::waitFor(service.runStepExclusive(step)));
        // After two runs a refused row has been sent once and one that failed in passing twice.
        // The latter is still "pending" and needs no edit, so its test ends here.
        QCOMPARE(env.backend.count("POST", route), refused ? 1 : 2);
        if (!refused)
            return;

        // An edit through the screens' data-access object sends it again.
        if (table == "parametres_paiement") {
            // The row is loaded and saved with nothing changed, which is enough to make it due
            // again. The result of byId is dereferenced at once, so row -7 must still be there; a
            // refusal leaves it under its local id.
            ParametrePaiementDao dao(*env.owner);
            QCoro::waitFor(dao.insertOrUpdate(*QCoro::waitFor(dao.byId(-7)), false));
        } else if (table == "frais_fournitures") {
            FraisFournitureDao dao(*env.owner);
            QCoro::waitFor(dao.insertOrUpdate(*QCoro::waitFor(dao.byId(-7)), false));
        } else {
            ParametreFraisScolariteDao dao(*env.owner);
            QCoro::waitFor(dao.insertOrUpdate(*QCoro::waitFor(dao.byId(-7)), false));
        }
        QVERIFY(QCoro::waitFor(service.runStepExclusive(step)));
        // The count goes from 1 to 2 because of the edit. The back end still refuses the row; only
        // the new attempt matters here.
        QCOMPARE(env.backend.count("POST", route), 2);
    }

    // The server's row replaces the local one whole or not at all: when it
    // cannot be written, the local row is still there for the next run.
    void idReplacementIsAllOrNothing_data() { addTables(); }
    void idReplacementIsAllOrNothing()
    {
        QFETCH(QString, table);
        const auto [step, route] = stepOf(table);
        synctest::Env env;
        insertNewRow(env, table);
        // The trigger aborts only the insert of id 500, so the server accepts the create and the
        // failure strikes while its row is being stored. Other writes to the table go through.
        env.db->exec(QStringLiteral("CREATE TRIGGER refuse_server_row BEFORE INSERT ON %1 WHEN NEW.id = 500 "
                                    "BEGIN SELECT RAISE(ABORT, 'disque plein'); END")
                         .arg(table));
        env.backend.on("POST", route, [](const RecordedRequest &r) {
            return ScriptedAnswer::json(201, Envelope().success(true).data(echoed(r, 500)));
        });
        env.emptyList(route);

        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(step)));
        QVERIFY(env.row(table, 500).isEmpty());
        // If the local row were deleted before the insert and outside one transaction, it would be
        // lost at this point.
        QVERIFY(!env.row(table, -7).isEmpty());

        // With the trigger gone, the next run can store the server's row. The handler answers with
        // id 500 again, so the same replacement is tried and this time completes.
        env.db->exec(QStringLiteral("DROP TRIGGER refuse_server_row"));
        QVERIFY(QCoro::waitFor(service.runStepExclusive(step)));
        QVERIFY(env.row(table, -7).isEmpty());
        QCOMPARE(env.row(table, 500).value("sync_status").toString(), QStringLiteral("synced"));
    }

    void tuitionPullFollowsThePages_data()
    {
        QTest::addColumn<QString>("paging");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("rows");
        // Page 1 gives ids 1000 to 1029 and page 2 gives 1030 to 1059, hence 60 rows. Without
        // pagination the pull stops after one request even though that page is full.
        QTest::newRow("two pages of 30") << "two pages" << 2 << 60;
        QTest::newRow("no pagination") << "none" << 1 << 30;
        // The answer repeats page 1 while announcing a total of 60, so a second page is asked for
        // once. The pull must then stop instead of asking on, and the repeated ids leave 30 rows,
        // not 60.
        QTest::newRow("answer stuck on page 1") << "stuck" << 2 << 30;
    }
    void tuitionPullFollowsThePages()
    {
        QFETCH(QString, paging);
        synctest::Env env;
        env.backend.on("GET", "/parametres-frais-scolarite", [paging](const RecordedRequest &r) {
            const int page = r.query.queryItemValue("page").toInt();
            // This is the page the answer claims to be, which differs from the page asked for only
            // in the stuck case. The ids follow from it: for page 2, 1000 + 1 * 30 + i.
            const int first = paging == "stuck" ? 1 : page;
            QJsonArray items;
            for (int i = 0; i < 30; ++i)
                items.append(serverSetting(1000 + (first - 1) * 30 + i, 5, "100000"));
            Envelope envelope = Envelope().success(true).data(items);
            if (paging != "none")
                envelope.pagination(first, 30, 60);
            return ScriptedAnswer::json(200, envelope);
        });

        SyncService service(env.options());
        QVERIFY(QCoro::waitFor(service.runStepExclusive(QStringLiteral("syncParametresFraisScolarite"))));

        const auto requests = env.backend.requestsTo("GET", "/parametres-frais-scolarite");
        // QTEST compares with the data column of the given name, so the names must match those
        // declared in the _data slot.
        QTEST(int(requests.size()), "requests");
        QCOMPARE(requests.first().query.queryItemValue("per_page"), QStringLiteral("30"));
        QCOMPARE(requests.first().query.queryItemValue("instance_id"), QString::number(kFeeInstance));
        QTEST(env.db->queryValue("SELECT COUNT(*) FROM parametre_frais_scolarite WHERE sync_status = 'synced'").toInt(),
              "rows");
    }

    // A tuition fee failure outside single rows ends the whole run.
    void tuitionFailureEndsTheRun_data()
    {
        QTest::addColumn<bool>("brokenTable");
        QTest::newRow("answer that is no list") << false;
        QTest::newRow("unreadable local table") << true;
    }
    void tuitionFailureEndsTheRun()
    {
        QFETCH(bool, brokenTable);
        synctest::Env env;
        // Once the table is renamed, a query using its old name fails. The step then breaks off
        // before its pull, which is why no GET is expected in that case below.
        if (brokenTable)
            env.db->exec("ALTER TABLE parametre_frais_scolarite RENAME TO parametre_frais_scolarite_old");
        // The answer is a success by its status and envelope, but its data is an object where the
        // pull needs a list.
        env.backend.on("GET", "/parametres-frais-scolarite",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"id", 1}})));
        // Scripted so that the later step would get a proper answer if it were reached; the count
        // of 0 below then shows that the run stopped earlier.
        env.emptyList("/mentions");

        SyncService service(env.options());
        QCoro::waitFor(service.syncAll());

        QCOMPARE(service.status(), QStringLiteral("error"));
        QCOMPARE(service.syncErrorLogs().first().message, QStringLiteral("La synchronisation s'est interrompue"));
        QCOMPARE(env.backend.count("GET", "/parametres-frais-scolarite"), brokenTable ? 0 : 1);
        QCOMPARE(env.backend.count("GET", "/mentions"), 0); // a later step
        // A failed run must also give up its running state.
        QVERIFY(!service.isRunning());
    }

    // Without a current establishment nothing is pushed; the pulls still run.
    void noEstablishmentPushesNothingButPulls()
    {
        synctest::Env env;
        // The class is synced, so the setting would be ready to go. That it is not sent can then
        // only come from the missing establishment.
        insertClasse(env, 5, "synced", true);
        insertParametre(env, -1, "frais_examen", "pending", false, false);
        insertFrais(env, 20, "Cahiers", "pending", true);
        insertSetting(env, -3, 5, "150000", QVariant(), "pending", false);
        // Signed in without an establishment: the run has none either.
        env.scope.switchTo(std::nullopt);

        SyncService service(env.options());
        QCoro::waitFor(service.syncAll());

        // Checks the requests of the whole run, not just those for fees; on failure the message
        // names the method and route that should not have been sent.
        for (const RecordedRequest &r : env.backend.requests())
            QVERIFY2(r.method == QLatin1String("GET"), qPrintable(r.method + ' ' + r.route));
        QCOMPARE(env.backend.count("GET", "/parametres-paiement"), 1);
        QCOMPARE(env.backend.count("GET", "/frais-fournitures"), 1);
        const auto tuition = env.backend.requestsTo("GET", "/parametres-frais-scolarite");
        QCOMPARE(tuition.size(), 1);
        // With no establishment the filter is left out altogether, not sent empty; the other pulls
        // of this table carry it.
        QVERIFY(!tuition.first().query.hasQueryItem("instance_id"));
        QCOMPARE(env.row("parametre_frais_scolarite", -3).value("sync_status").toString(), QStringLiteral("pending"));
    }

    // A class created offline and a setting for it: one run puts both on the
    // server, the setting with the class's server id.
    void settingFollowsItsClassCreatedOffline()
    {
        synctest::Env env;
        // Class and setting both have temporary ids, and the setting points at -5. The class must
        // be sent first and the setting's reference moved to 900, or the setting would be held
        // back as waiting for its class.
        insertClasse(env, -5, "pending", false);
        insertSetting(env, -3, -5, "150000", QVariant(), "pending", false);
        env.emptyList("/classes");
        env.emptyList("/parametres-frais-scolarite");
        env.backend.on("POST", "/classes", [](const RecordedRequest &r) {
            return ScriptedAnswer::json(201, Envelope().success(true).data(echoed(r, 900)));
        });
        env.backend.on("POST", "/parametres-frais-scolarite", [](const RecordedRequest &r) {
            return ScriptedAnswer::json(201, Envelope().success(true).data(echoed(r, 700)));
        });

        SyncService service(env.options());
        QCoro::waitFor(service.syncAll());

        QCOMPARE(service.status(), QStringLiteral("completed"));
        const auto posts = env.backend.requestsTo("POST", "/parametres-frais-scolarite");
        // One create within a single run: the setting does not need a second sync to catch up with
        // its class.
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().json().toObject().value("classe_id").toInt(), 900);
        // The local reference follows too, so the stored setting no longer points at the temporary
        // -5.
        QCOMPARE(env.row("parametre_frais_scolarite", 700).value("classe_id").toInt(), 900);
        QCOMPARE(env.row("parametre_frais_scolarite", 700).value("sync_status").toString(), QStringLiteral("synced"));
        QCOMPARE(env.db->queryValue("SELECT COUNT(*) FROM parametre_frais_scolarite").toInt(), 1);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output is included below, after the class
// definition it depends on.
TAVELO_TEST(FeeSettingSyncStepsTest)
#include "fee_setting_sync_steps_test.moc"
