/*
 * Runs finance and reference sync steps against a scripted back end and a real local table set,
 * then compares three traces of the outcome: the requests recorded, the sync_status left on the
 * rows, and the service's failure log. A test builds an Env, inserts rows, scripts routes, and
 * then creates a SyncService from env.options() and runs a step by name. Scripting a route a
 * second time replaces its answer, which is how a test changes the back end's behaviour between
 * two runs. Recorded requests add up over the life of an Env, so counts taken after a second run
 * include the first.
 */
#include "tests/services/sync/sync_test_support.h"
#include "tests/support/test_registry.h"

#include "app/utils/app_data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

using namespace app;
using testsupport::Envelope;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

// Local rows carry the old stamp and most server answers the new one, so an answered row is newer
// than the local one. The settings test turns this round: its local row takes the new stamp
// against a server copy from 2020.
const QString kFinanceOld = QStringLiteral("2024-01-01T08:00:00.000");
const QString kFinanceNew = QStringLiteral("2030-01-01T08:00:00.000Z");

// A row of `table` with the bookkeeping columns filled in: pending, live,
// never synced, of the signed-in establishment, unless `columns` says
// otherwise. Column names come from the tests themselves.
void insert(synctest::Env &env, const QString &table, QVariantMap columns)
{
    // synced_at is not among the defaults. Tests that need a row the back end already knows pass
    // it themselves, and that column is what separates a deletion to send from one to purge in
    // bankDeletions.
    QVariantMap row{{"instance_id", synctest::Env::kInstance}, {"is_deleted", 0}, {"created_at", kFinanceOld},
                    {"updated_at", kFinanceOld}, {"sync_status", "pending"}};
    // QVariantMap::insert replaces the value of an existing key, so copying the caller's columns
    // after the defaults lets the caller win. For example {"is_deleted", 1} overrides the 0 set
    // above.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        row.insert(it.key(), it.value());
    QStringList marks;
    QVariantList values;
    // QVariantMap iterates in key order and keys() returns that same order, so the nth value bound
    // here belongs to the nth column name in the statement.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        marks << QStringLiteral("?");
        values << it.value();
    }
    // Table and column names cannot be bound as SQL parameters, so they are written into the text,
    // while the values go through the placeholders. The three-argument arg() substitutes in one
    // pass, so a percent sign inside a name is not expanded again.
    env.db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, row.keys().join(", "), marks.join(", ")),
                    values);
}

// A successful list answer for page 1, at 100 rows a page, with a total of 0. The refresh then has
// nothing to store, so what is left in the table comes from the push.
ScriptedAnswer emptyPage()
{
    return ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray()).pagination(1, 100, 0));
}

// Puts the server's row under data with status 201. The document upload test also uses it to
// answer updates, and the id inside the row is the one the local row must end up with.
ScriptedAnswer accepted(const QJsonObject &row)
{
    return ScriptedAnswer::json(201, Envelope().success(true).data(row));
}

// The errors entry is the source of the "montant: Montant invalide" text that expensePushOutcomes
// expects in the log entry's details.
ScriptedAnswer refused()
{
    return ScriptedAnswer::json(422, Envelope().success(false).message("Données invalides")
                                         .errors({{"montant", QJsonArray{"Montant invalide"}}}));
}

// Blocks the test while the event loop keeps turning, until the step's coroutine ends. The
// returned bool does not tell whether the rows got through: the tests expect true after a refusal,
// after a dropped connection and even after a missing table, so outcomes have to be read from the
// rows and the log.
bool run(SyncService &service, const char *step)
{
    return QCoro::waitFor(service.runStepExclusive(QLatin1String(step)));
}

// A missing row gives an empty map and so an empty string. Comparing with "synced" therefore also
// proves that the row exists under that id.
QString status(synctest::Env &env, const QString &table, qint64 id)
{
    return env.row(table, id).value("sync_status").toString();
}

// The amount and the description are fixed whatever was posted; the id alone varies. A test that
// must tell expenses apart has to look at the request bodies, not at the rows stored from these
// answers.
QJsonObject serverDepense(qint64 id)
{
    return QJsonObject{{"id", id}, {"montant", 2500}, {"description", "Craies"}, {"created_at", kFinanceNew},
                       {"updated_at", kFinanceNew}};
}

} // namespace

// Each slot builds its own Env, so no rows, routes or log entries pass from one test to the next.
// Qt Test feeds a slot from the slot of the same name ending in _data, and the column names there
// must match the QFETCH and QTEST names.
class FinanceSyncStepsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runOrderOfTheFinanceAndReferenceSteps()
    {
        synctest::Env env;
        SyncService service(env.options());
        // The order is compared from syncMentions to the end, so steps before it can change freely
        // while one added after it must be listed here. Daily accounts stand ahead of petty cash,
        // which names accounts by id. If syncMentions were missing, indexOf would give -1 and the
        // comparison would fail, as the expected list starts with that name.
        const QStringList names = service.stepNames();
        const QStringList expected{"syncMentions", "syncBanques", "syncTypeComptesJournalier",
                                   "syncComptesJournaliers", "syncHistoriquesJournauxComptables",
                                   "syncTypesDocument", "syncTypesPrime", "syncTransferts", "syncPetitesCaisses",
                                   "syncDepenses", "syncApiExternes", "syncSchools", "syncCours", "syncParametreApp",
                                   "syncSalairesPersonnel", "syncAvancesSalaire"};
        QCOMPARE(names.mid(names.indexOf("syncMentions")), expected);
    }

    // A local-only deletion is purged and never sent; one the back end did
    // not get stays deleted-pending and goes again next run.
    void bankDeletions()
    {
        synctest::Env env;
        // The negative id and the absent synced_at mark a bank the back end has never seen, so
        // there is nothing to delete on the other side.
        insert(env, "banques", {{"id", -3}, {"code_banque", "B3"}, {"nom_banque", "Locale"}, {"is_deleted", 1}});
        // Having a synced_at, this bank is known to the back end, and its deletion has to be sent
        // before the row can be settled.
        insert(env, "banques", {{"id", 12}, {"code_banque", "B12"}, {"nom_banque", "Serveur"}, {"is_deleted", 1},
                                {"synced_at", kFinanceOld}});
        env.backend.on("GET", "/banques", emptyPage());
        // The {} stands for the id in the path, so this one script answers for either bank. The
        // requests are still counted by their real path, which lets the test tell -3 from 12.
        env.backend.on("DELETE", "/banques/{}", ScriptedAnswer::dropped());
        SyncService service(env.options());

        QVERIFY(run(service, "syncBanques"));
        QVERIFY(env.row("banques", -3).isEmpty());
        QCOMPARE(env.backend.count("DELETE", "/banques/-3"), 0);
        QCOMPARE(env.row("banques", 12).value("is_deleted").toInt(), 1);
        QCOMPARE(status(env, "banques", 12), QStringLiteral("pending"));
        // Banks write their outcomes to the console only.
        QVERIFY(service.syncErrorLogs().isEmpty());
        const auto lists = env.backend.requestsTo("GET", "/banques");
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.first().query.queryItemValue("per_page"), QStringLiteral("100"));

        // Never sent twice by the transport over a dropped connection.
        const int sent = env.backend.count("DELETE", "/banques/12");
        // Held in a variable because the count carries on across runs: the second run must raise
        // it from 1 to 2.
        QCOMPARE(sent, 1);
        env.backend.on("DELETE", "/banques/{}", ScriptedAnswer::json(200, Envelope().success(true)));
        QVERIFY(run(service, "syncBanques"));
        QCOMPARE(env.backend.count("DELETE", "/banques/12"), sent + 1);
        // The accepted deletion leaves the row in the table as synced instead of removing it,
        // unlike bank -3, which is gone after the first run.
        QCOMPARE(status(env, "banques", 12), QStringLiteral("synced"));
    }

    void pettyCashWithoutAccountOrSourceIsNotSent()
    {
        synctest::Env env;
        // Both fields hold a value that must count as missing: 0 is not taken for an account id,
        // and three blanks are not taken for a source of financing.
        insert(env, "petites_caisses", {{"id", -4}, {"montant", 14999.5}, {"compte_journalier_id", 0},
                                        {"source_financement", "   "}});
        env.backend.on("GET", "/petites-caisses", emptyPage());
        SyncService service(env.options());

        QVERIFY(run(service, "syncPetitesCaisses"));
        QCOMPARE(env.backend.count("POST", "/petites-caisses"), 0);
        // The row is held back, not refused. It stays pending instead of turning to error, while
        // the log still tells the user why it did not leave.
        QCOMPARE(status(env, "petites_caisses", -4), QStringLiteral("pending"));
        QCOMPARE(service.syncErrorLogs().size(), 1);
        const SyncLogEntry &entry = service.syncErrorLogs().first();
        QCOMPARE(entry.message, QStringLiteral("Compte journalier ou source de financement manquant"));
        QCOMPARE(entry.category, QStringLiteral("petites_caisses"));
        // 14999.5 is shown without decimals and its half is rounded up, which gives 15000.
        QCOMPARE(entry.itemLabel, std::optional<QString>(QStringLiteral("Montant 15000")));
        QCOMPARE(entry.localId, std::optional<QString>(QStringLiteral("-4")));
    }

    // The amount goes out in whole francs; a refusal stays on the row as an
    // error and is not sent again; a push the back end never got stays
    // pending and goes again.
    void expensePushOutcomes_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("refusedNotDropped");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("rowStatus");
        QTest::addColumn<bool>("sentAgain");
        const QString longText = QStringLiteral("Achat de fournitures de bureau pour le secrétariat"); // 50
        // The label keeps at most 40 characters of the description. At 45 it is cut to 40 and gets
        // an ellipsis; the next row sits exactly on the limit and must come through whole, without
        // one.
        QTest::newRow("refused, long description")
            << longText.left(45) << true << QStringLiteral("Création 2500 GNF · ") + longText.left(40) + "…"
            << "error" << false;
        QTest::newRow("refused, exactly 40") << longText.left(40) << true
                                             << QStringLiteral("Création 2500 GNF · ") + longText.left(40) << "error"
                                             << false;
        // Without a description the separator goes too, so the label ends at the currency.
        QTest::newRow("refused, no description") << QString() << true << "Création 2500 GNF" << "error" << false;
        // Sent, answer unknown: kept so (the pending view says it may arrive
        // twice), and sent again by the next run.
        QTest::newRow("back end gone") << QString() << false << "Création 2500 GNF" << "syncing" << true;
    }
    void expensePushOutcomes()
    {
        QFETCH(QString, description);
        QFETCH(bool, refusedNotDropped);
        synctest::Env env;
        // The fraction is there to be lost: 2500.4 must become 2500 both in the request and in the
        // log label.
        insert(env, "depenses", {{"id", -2}, {"montant", 2500.4}, {"description", description}});
        env.backend.on("GET", "/depenses", emptyPage());
        env.backend.on("POST", "/depenses", refusedNotDropped ? refused() : ScriptedAnswer::dropped());
        SyncService service(env.options());

        QVERIFY(run(service, "syncDepenses"));
        const auto posts = env.backend.requestsTo("POST", "/depenses");
        // Never sent twice by the transport, even over a dropped connection.
        QCOMPARE(posts.size(), 1);
        // toString() on a JSON number gives an empty string, so this also requires the amount to
        // be sent as text.
        QCOMPARE(posts.first().json().toObject().value("montant").toString(), QStringLiteral("2500"));
        // For the rows with a null description this accepts an empty value as well as an absent
        // key, since a null QString equals an empty one.
        QCOMPARE(posts.first().json().toObject().value("description").toString(), description);
        QTEST(status(env, "depenses", -2), "rowStatus");
        // A refusal and a lost connection each leave exactly one entry; the row's status is what
        // tells the two apart.
        QCOMPARE(service.syncErrorLogs().size(), 1);
        const SyncLogEntry &entry = service.syncErrorLogs().first();
        QCOMPARE(entry.category, QStringLiteral("depenses"));
        QTEST(entry.itemLabel.value_or(QString()), "label");
        QCOMPARE(entry.localId, std::optional<QString>(QStringLiteral("-2")));
        // The details come from the field errors of the 422 answer, which a dropped connection
        // does not have.
        if (refusedNotDropped)
            QCOMPARE(entry.details, std::optional<QString>(QStringLiteral("montant: Montant invalide")));

        QVERIFY(run(service, "syncDepenses"));
        // posts is a copy holding the single request of the first run, while count() covers both
        // runs. A result above 1 therefore means that the second run sent the expense again.
        QTEST(env.backend.count("POST", "/depenses") > posts.size(), "sentAgain");
    }

    // The supporting document picked offline reaches the back end with the
    // create and with an update, and is forgotten locally once it has. The
    // path comes from a row: a file outside the data folder is never read,
    // the expense then goes without it.
    void expenseDocumentIsUploaded_data()
    {
        // id is the local row's id and serverId the one answered. They differ for a creation (-9
        // becomes 70) and are equal for an update (55), which decides below whether the old row
        // must disappear.
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("update");
        QTest::addColumn<qint64>("serverId");
        QTest::addColumn<QString>("where"); // inside, outside, escape, link
        QTest::newRow("create") << qint64(-9) << false << qint64(70) << "inside";
        QTest::newRow("update") << qint64(55) << true << qint64(55) << "inside";
        QTest::newRow("file outside the data folder") << qint64(-9) << false << qint64(70) << "outside";
        QTest::newRow("dots out of the data folder") << qint64(-9) << false << qint64(70) << "escape";
        QTest::newRow("link out of the data folder") << qint64(55) << true << qint64(55) << "link";
    }
    void expenseDocumentIsUploaded()
    {
        QFETCH(qint64, id);
        QFETCH(bool, update);
        QFETCH(qint64, serverId);
        QFETCH(QString, where);
        synctest::Env env;
        testsupport::TempDir outside;
        // Makes the test's own directory the data folder. The override is global to the process,
        // so the guard on the next line has to clear it on every way out, including the early
        // return a failed QVERIFY makes.
        AppDataFolder::setOverride(env.dir.path());
        const auto restore = qScopeGuard([] { AppDataFolder::setOverride({}); });
        const QString folder = where == QLatin1String("inside") ? env.dir.path() : outside.path();
        // The blank in the name is deliberate: the upload must give the same file name in its part
        // header, as checked further down.
        const QString real = QDir(folder).filePath(QStringLiteral("recu mars.pdf"));
        {
            // The inner block closes the file when it ends, so the bytes are on disk before the
            // step looks for them.
            QFile file(real);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4 recu");
        }
        QString path = real;
        // The path starts with the data folder's own path, so comparing text alone would accept
        // it. Once the dots are resolved it leads to the sibling folder, which relies on both
        // temporary folders having the same parent.
        if (where == QLatin1String("escape"))
            path = env.dir.path() + QStringLiteral("/../") + QFileInfo(outside.path()).fileName()
                   + QStringLiteral("/recu mars.pdf");
        // Here the path really lies in the data folder, without dots, and only following the link
        // shows that the content is elsewhere.
        if (where == QLatin1String("link")) {
            path = env.dir.filePath(QStringLiteral("recu mars.pdf"));
            QVERIFY(QFile::link(real, path));
        }
        const bool sent = where == QLatin1String("inside");
        // synced_at is what turns the row into an update. A null QVariant leaves it empty for the
        // creation.
        insert(env, "depenses", {{"id", id}, {"montant", 2500}, {"description", "Craies"},
                                 {"justificatif_local_path", path}, {"synced_at", update ? QVariant(kFinanceOld) : QVariant()}});
        env.backend.on("GET", "/depenses", emptyPage());
        env.backend.on("POST", "/depenses", accepted(serverDepense(serverId)));
        // POST and PUT are both scripted for every case, because the method depends on the file:
        // an update with its document goes by POST, one without it by PUT.
        env.backend.on("PUT", QStringLiteral("/depenses/%1").arg(id), accepted(serverDepense(serverId)));
        SyncService service(env.options());

        QVERIFY(run(service, "syncDepenses"));
        // Without this, a step that sent nothing would pass the loop below with no comparison
        // made.
        QVERIFY(!env.backend.requests().isEmpty());
        // The file's bytes must be in the POST when the file lies inside the folder and in no
        // other request. In the three outside cases they must be in none at all.
        for (const RecordedRequest &request : env.backend.requests())
            QCOMPARE(request.body.contains("%PDF-1.4 recu"), sent && request.method == QLatin1String("POST"));
        // Leaving the document out must not hold the expense back: it goes once by its ordinary
        // route and ends as synced. The multipart checks below do not apply to it.
        if (!sent) {
            QCOMPARE(env.backend.count(update ? "PUT" : "POST",
                                       update ? QStringLiteral("/depenses/%1").arg(id) : QStringLiteral("/depenses")),
                     1);
            QCOMPARE(status(env, "depenses", serverId), QStringLiteral("synced"));
            return;
        }
        // With a document even the update avoids PUT. It is posted to the collection route, and
        // the form has to name the row.
        QCOMPARE(env.backend.count("PUT", QStringLiteral("/depenses/%1").arg(id)), 0);
        const auto posts = env.backend.requestsTo("POST", "/depenses");
        QCOMPARE(posts.size(), 1);
        const RecordedRequest &post = posts.first();
        QVERIFY(post.header("content-type").startsWith("multipart/form-data; boundary="));
        QVERIFY(post.body.contains("name=\"justificatif\"; filename=\"recu mars.pdf\""));
        // The match runs from the part's header over the blank line to the closing line break, so
        // it takes in the whole value: 25000 or 2500.4 would not pass.
        QVERIFY(post.body.contains("name=\"montant\"\r\n\r\n2500\r\n"));
        // For the update the form carries the id 55, as the route it is posted to has none in its
        // path.
        QCOMPARE(post.body.contains("name=\"id\"\r\n\r\n55\r\n"), update);

        QCOMPARE(status(env, "depenses", serverId), QStringLiteral("synced"));
        QVERIFY(env.row("depenses", serverId).value("justificatif_local_path").isNull());
        // A creation's temporary row -9 must give way to 70. For an update both ids are 55, so the
        // same check would wrongly demand that the synced row be gone.
        if (!update)
            QVERIFY(env.row("depenses", id).isEmpty());
        QVERIFY(service.syncErrorLogs().isEmpty());
    }

    // A run and the expenses screen's push started together against a slow
    // back end: every pending expense reaches it once.
    void expenseStepStartedBesideARunPushesOnce_data()
    {
        QTest::addColumn<bool>("runFirst");
        QTest::newRow("run first") << true;
        QTest::newRow("screen first") << false;
    }
    void expenseStepStartedBesideARunPushesOnce()
    {
        QFETCH(bool, runFirst);
        synctest::Env env;
        insert(env, "depenses", {{"id", -1}, {"montant", 1000}, {"description", "Eau"}});
        insert(env, "depenses", {{"id", -2}, {"montant", 2000}, {"description", "Craies"}});
        env.backend.on("GET", "/depenses", emptyPage());
        // Each POST gets its own id, 101 and then 102, so two expenses cannot fall on one row. The
        // handler holds this counter by reference.
        int next = 100;
        env.backend.on("POST", "/depenses", [&next](const RecordedRequest &) {
            ScriptedAnswer answer = accepted(serverDepense(++next));
            // The delay keeps the first push open while the other caller is at work. With instant
            // answers the two might not overlap and the test would show nothing.
            answer.withDelay(150);
            return answer;
        });
        SyncService service(env.options());

        // The optionals allow the tasks to be created in either order yet awaited in one place. A
        // QCoro task starts running as soon as its function is called, so the order of the emplace
        // calls is the order in which the pushes begin.
        std::optional<QCoro::Task<void>> runTask;
        std::optional<QCoro::Task<bool>> screenTask;
        if (runFirst) {
            runTask.emplace(service.syncAll());
            screenTask.emplace(service.syncDepenses());
        } else {
            screenTask.emplace(service.syncDepenses());
            runTask.emplace(service.syncAll());
        }
        // The order of waiting does not matter to the case, as the event loop advances both tasks
        // during either wait. Their results are not checked; the requests and rows are.
        QCoro::waitFor(std::move(*screenTask));
        QCoro::waitFor(std::move(*runTask));
        QTRY_VERIFY(!service.isRunning());

        const auto posts = env.backend.requestsTo("POST", "/depenses");
        QCOMPARE(posts.size(), 2);
        // Two requests could still be one expense sent twice, and the set of descriptions rules
        // that out. They are read from the requests because both answers say "Craies".
        QSet<QString> descriptions;
        for (const RecordedRequest &post : posts)
            descriptions << post.json().toObject().value("description").toString();
        QCOMPARE(descriptions, (QSet<QString>{"Eau", "Craies"}));
        QCOMPARE(env.db->queryValue(QStringLiteral("SELECT COUNT(*) FROM depenses WHERE sync_status = 'pending'")).toInt(), 0);
    }

    // The server's id for a daily account created offline reaches every row
    // that named the temporary one.
    void newAccountIdReachesReferringRows()
    {
        synctest::Env env;
        insert(env, "comptes_journaliers", {{"id", -3}, {"nom_compte", "Caisse"}});
        // This row is already synced and its own step is not run, so a changed account id can only
        // come from the accounts step. Its positive id stays as it is.
        insert(env, "petites_caisses", {{"id", 5}, {"montant", 100}, {"compte_journalier_id", -3},
                                        {"synced_at", kFinanceOld}, {"sync_status", "synced"}});
        // Written out because the insert helper would also fill is_deleted, updated_at and
        // sync_status, which this statement leaves alone.
        env.db->execute(QStringLiteral("INSERT INTO historiques_journaux_comptables (id, montant, compte_journalier_id, "
                                       "instance_id, created_at) VALUES (8, 100, -3, ?, ?)"),
                        {synctest::Env::kInstance, kFinanceOld});
        env.backend.on("GET", "/comptes-journaliers", emptyPage());
        env.backend.on("POST", "/comptes-journaliers",
                       accepted(QJsonObject{{"id", 44}, {"nom_compte", "Caisse"}, {"instance_id", synctest::Env::kInstance},
                                            {"updated_at", kFinanceNew}}));
        SyncService service(env.options());

        QVERIFY(run(service, "syncComptesJournaliers"));
        QCOMPARE(env.backend.requestsTo("POST", "/comptes-journaliers").first().json().toObject().value("nom_compte").toString(),
                 QStringLiteral("Caisse"));
        QVERIFY(env.row("comptes_journaliers", -3).isEmpty());
        QCOMPARE(status(env, "comptes_journaliers", 44), QStringLiteral("synced"));
        QCOMPARE(env.row("petites_caisses", 5).value("compte_journalier_id").toLongLong(), 44);
        QCOMPARE(env.row("historiques_journaux_comptables", 8).value("compte_journalier_id").toLongLong(), 44);
    }

    void transferRules()
    {
        // Four rows go through one run, and only -3 may be sent. Each row that names a student
        // names a different one, so the path of a request tells which row it came from.
        synctest::Env env;
        // Student id not a number: never sendable, removed.
        insert(env, "transferts", {{"id", -1}, {"type", "classe"}, {"eleve_id", QVariant()}, {"classe_id", 3},
                                   {"groupe_id", 4}});
        // To another establishment without a destination: waits.
        insert(env, "transferts", {{"id", -2}, {"type", "ecole"}, {"eleve_id", 16}});
        // To a class, student without a name: refused by the back end.
        insert(env, "transferts", {{"id", -3}, {"type", "classe"}, {"eleve_id", 15}, {"classe_id", 3},
                                   {"groupe_id", 4}, {"option_lycee", " SE "}});
        // Deleted: removed, never sent.
        insert(env, "transferts", {{"id", -4}, {"type", "classe"}, {"eleve_id", 17}, {"classe_id", 3},
                                   {"groupe_id", 4}, {"is_deleted", 1}});
        // This route answers with one object holding two lists, one for class transfers and one
        // for transfers between establishments, and not with a plain page like the other routes.
        env.backend.on("GET", "/eleves/transferts-list",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{
                                                     {"transferts_classe", QJsonArray()},
                                                     {"transferts_ecole", QJsonArray()}})));
        env.backend.on("POST", "/eleves/15/transfert-classe", refused());
        SyncService service(env.options());

        QVERIFY(run(service, "syncTransferts"));
        QVERIFY(env.row("transferts", -1).isEmpty());
        QVERIFY(env.row("transferts", -4).isEmpty());
        QCOMPARE(status(env, "transferts", -2), QStringLiteral("pending"));
        QCOMPARE(env.backend.count("POST", "/eleves/16/transfert-ecole"), 0);
        QCOMPARE(env.backend.count("POST", "/eleves/17/transfert-classe"), 0);
        const auto posts = env.backend.requestsTo("POST", "/eleves/15/transfert-classe");
        QCOMPARE(posts.size(), 1);
        // The whole object is compared, so an extra field such as the local id would fail. The
        // option loses its surrounding blanks and goes out under "option" instead of its column
        // name option_lycee.
        QCOMPARE(posts.first().json().toObject(),
                 (QJsonObject{{"classe_id", 3}, {"groupe_id", 4}, {"option", "SE"}}));
        // The refusal alone is logged. The removed rows and the waiting transfer leave no entry.
        QCOMPARE(service.syncErrorLogs().size(), 1);
        const SyncLogEntry &entry = service.syncErrorLogs().first();
        QCOMPARE(entry.category, QStringLiteral("transferts_classe"));
        QCOMPARE(entry.itemLabel, std::optional<QString>(QStringLiteral("Transfert classe élève 15")));
        // One run asks for this route twice. The count has to be taken here, before the second run
        // adds its own requests.
        QCOMPARE(env.backend.count("GET", "/eleves/transferts-list"), 2);

        // An accepted transfer leaves the local table; the lists bring it back.
        env.backend.on("POST", "/eleves/15/transfert-classe", ScriptedAnswer::json(200, Envelope().success(true)));
        // Puts the refused row back in line by hand, so that the second run picks it up and meets
        // the new answer.
        env.db->execute(QStringLiteral("UPDATE transferts SET sync_status = 'pending' WHERE id = -3"));
        QVERIFY(run(service, "syncTransferts"));
        QVERIFY(env.row("transferts", -3).isEmpty());
    }

    void mentionCreatedOfflineTakesTheServerId()
    {
        synctest::Env env;
        insert(env, "mentions", {{"id", -7}, {"libelle", "Bien"}, {"cycle", "Primaire"}});
        env.backend.on("GET", "/mentions", emptyPage());
        // The answer gives its id as the text "31", and the local row must still be found under
        // the number 31. The column libelle is called "mention" on the wire, both in the request
        // and in the answer.
        env.backend.on("POST", "/mentions",
                       accepted(QJsonObject{{"id", "31"}, {"mention", "Bien"}, {"cycle", "Primaire"},
                                            {"instance_id", synctest::Env::kInstance}, {"updated_at", kFinanceNew}}));
        SyncService service(env.options());

        QVERIFY(run(service, "syncMentions"));
        const auto posts = env.backend.requestsTo("POST", "/mentions");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().json().toObject().value("mention").toString(), QStringLiteral("Bien"));
        QVERIFY(env.row("mentions", -7).isEmpty());
        QCOMPARE(status(env, "mentions", 31), QStringLiteral("synced"));
    }

    // The settings step reads the back end first (a row waiting here stays
    // as it is), then posts the row; a refusal is kept on the row as an
    // error, in the failure log, and not sent again by the next run.
    void settingsRefusedWithValidationErrorsAreKeptAsErrors()
    {
        synctest::Env env;
        // The local row is stamped 2030 and the server's copy 2020, with a different name in each.
        // Finding "Horizon" after the run shows that the read did not overwrite the waiting row.
        insert(env, "parametre_app", {{"id", 1}, {"payload_json", "{\"id\":1,\"nom\":\"Horizon\",\"instance_id\":7}"},
                                      {"updated_at", kFinanceNew}});
        env.backend.on("GET", "/config-app",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{
                                                     {"id", 1}, {"nom", "Serveur"}, {"instance_id", 7},
                                                     {"updated_at", "2020-01-01T00:00:00Z"}})));
        env.backend.on("POST", "/config-app",
                       ScriptedAnswer::json(422, Envelope().success(false).message("Erreur de validation")
                                                     .errors({{"email", QJsonArray{"Adresse invalide"}}})));
        SyncService service(env.options());

        QVERIFY(run(service, "syncParametreApp"));
        QCOMPARE(env.backend.count("GET", "/config-app"), 1);
        QCOMPARE(env.backend.count("POST", "/config-app"), 1);
        QCOMPARE(status(env, "parametre_app", 1), QStringLiteral("error"));
        QVERIFY(env.row("parametre_app", 1).value("payload_json").toString().contains("Horizon"));
        QCOMPARE(service.syncErrorLogs().size(), 1);
        QCOMPARE(service.syncErrorLogs().first().category, QStringLiteral("parametre_app"));

        // The route still answers 422, so a second POST would show in the count. The error status
        // is what keeps the row out of this run's push.
        QVERIFY(run(service, "syncParametreApp"));
        QCOMPARE(env.backend.count("POST", "/config-app"), 1);
        QCOMPARE(status(env, "parametre_app", 1), QStringLiteral("error"));
    }

    // Signed out of any establishment, nothing is pushed; the lists are
    // still refreshed.
    void withoutEstablishmentStepsOnlyRefresh()
    {
        synctest::Env env;
        // Two creations and one deletion are waiting, so both kinds of push have something they
        // could send.
        insert(env, "depenses", {{"id", -1}, {"montant", 1000}, {"description", "Eau"}});
        insert(env, "banques", {{"id", -2}, {"code_banque", "B"}, {"nom_banque", "Locale"}});
        insert(env, "types_prime", {{"id", 9}, {"nom", "Prime"}, {"is_deleted", 1}, {"synced_at", kFinanceOld}});
        for (const char *route : {"/depenses", "/banques", "/types-prime"})
            env.backend.on("GET", QLatin1String(route), emptyPage());
        SyncService service(env.options());
        // The switch comes after the service is built, so the steps have to look up the
        // establishment when they run and not keep the one from construction.
        env.scope.switchTo(std::nullopt);

        for (const char *step : {"syncDepenses", "syncBanques", "syncTypesPrime"})
            QVERIFY(run(service, step));
        for (const RecordedRequest &request : env.backend.requests())
            QCOMPARE(request.method, QStringLiteral("GET"));
        QCOMPARE(env.backend.count("GET", "/depenses"), 1);
        QCOMPARE(env.backend.count("GET", "/banques"), 1);
        QCOMPARE(env.backend.count("GET", "/types-prime"), 1);
        // With no establishment there is nothing to filter by: the parameter must be absent or
        // empty.
        QVERIFY(env.backend.requestsTo("GET", "/banques").first().query.queryItemValue("instance_id").isEmpty());
        QCOMPARE(status(env, "depenses", -1), QStringLiteral("pending"));
    }

    // A step-wide failure ends the step before its refresh and enters the
    // log under the module's words.
    void stepFailureIsRecordedUnderItsModule()
    {
        synctest::Env env;
        insert(env, "types_prime", {{"id", -5}, {"nom", "Transport"}});
        env.backend.on("GET", "/types-prime", emptyPage());
        // Dropping the table makes the step's first access to it fail, as opposed to a failure on
        // a single row. The insert above has to come first, while the table still exists.
        env.db->execute(QStringLiteral("DROP TABLE types_prime"));
        SyncService service(env.options());

        // The step still reports true: the failure is passed on through the log and not through
        // the return value.
        QVERIFY(run(service, "syncTypesPrime"));
        QCOMPARE(env.backend.count("GET", "/types-prime"), 0);
        QCOMPARE(service.syncErrorLogs().size(), 1);
        QCOMPARE(service.syncErrorLogs().first().message, QStringLiteral("Erreur module types de prime"));
        QCOMPARE(service.syncErrorLogs().first().category, QStringLiteral("types_prime"));
        // The wording comes from the database, so the test asks only that some detail is there.
        QVERIFY(service.syncErrorLogs().first().details.has_value());
    }
};

// The moc include that follows is needed because a Q_OBJECT class is declared in a .cpp file, and
// it has to come after the class.
TAVELO_TEST(FinanceSyncStepsTest)
#include "finance_sync_steps_test.moc"
