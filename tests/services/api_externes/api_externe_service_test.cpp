// The external accounts service on a real database file, the fake back end
// and the real session and synchronisation services: an account made
// offline meets the step and takes its server id; refusals are kept and not
// sent again; a deletion the back end no longer knows ends synced; the
// credentials never lie in the file in clear and travel only when typed
// anew; answers that are no envelope or no list are failures, never thrown.
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/database/daos/api_externe_dao.h"
#include "app/services/api_externes/api_externe_api_service.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::ScriptedAnswer;

namespace {

// Shared by ApiExterneEnv and by the test that builds its own fixture, so both sign in with the
// same keys.
const QStringList kApiExterneKeys{QStringLiteral("afficher_api_externe"), QStringLiteral("modifier_configuration")};
// The two plain credentials are distinctive on purpose: the tests search the raw bytes of the
// database files for them, and a common word could turn up there for another reason.
const QString kApiTokenPlain = QStringLiteral("tok-CLAIR-7f3a9c");
const QString kApiSecretPlain = QStringLiteral("sec-CLAIR-b81e44");

// One test's surroundings: a signed-in fixture, a registered and initialised service,
// synchronisation started and the open connection. The order in the constructor matters, since
// onInit runs in a signed-in session and the service is ready before synchronisation starts.
struct ApiExterneEnv {
    ApiExterneEnv()
    {
        f.signIn(kApiExterneKeys);
        service = f.putService<ApiExterneApiService>();
        // onInit is a coroutine; waitFor blocks until it has finished, so no test meets a
        // half-initialised service.
        QCoro::waitFor(service->onInit());
        f.startSync();
        db = QCoro::waitFor(f.database->database());
    }

    // Writes a row straight into the table, past the service, so a test can start from an account
    // that already has a server id without any request being recorded for it.
    void storedAccount(qint64 id, const QString &nom, const QString &type = QStringLiteral("Paiement"),
                       const QString &status = QStringLiteral("synced"))
    {
        // synced_at follows the status: "synced" binds the fixed date, while any other status,
        // such as "pending", binds an empty QVariant, which is stored as NULL.
        db->execute(QStringLiteral("INSERT INTO api_externes (id, uuid, nom, type, url, method, instance_id, is_deleted, "
                                   "created_at, updated_at, synced_at, sync_status) VALUES (?, ?, ?, ?, "
                                   "'https://pay.example.gn/v1', 'POST', ?, 0, '2025-01-01T08:00:00', "
                                   "'2025-01-01T08:00:00', ?, ?)"),
                    {id, QStringLiteral("u-%1").arg(id), nom, type, FeatureFixture::kInstance,
                     status == QLatin1String("synced") ? QVariant(QStringLiteral("2025-01-01T08:00:00")) : QVariant(),
                     status});
    }

    // A row that is not there reads as an empty string, so a comparison with an expected status
    // fails instead of passing by accident.
    QString status(qint64 id) { return f.row(QStringLiteral("api_externes"), id).value("sync_status").toString(); }

    // Every byte SQLite keeps for the file: the database and its journal.
    QByteArray fileBytes()
    {
        // Joins the content of all files directly in the fixture's directory, without going into
        // subdirectories. Reading the main database file alone would not do, as recent writes may
        // still lie in a journal beside it.
        QByteArray all;
        QDirIterator it(f.dir.path(), QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

    // Runs the accounts step through the real synchronisation service and waits for its end, so
    // the caller can check rows and requests at once. The returned flag is the step's own result.
    bool step() { return QCoro::waitFor(f.sync->runStepExclusive(ApiExterneApiService::kStep)); }

    // The two pointers below are borrowed: nothing here deletes them, and both are filled in the
    // constructor body, once this fixture exists.
    FeatureFixture f;
    ApiExterneApiService *service = nullptr;
    SqliteConnection *db = nullptr;
};

// A complete account without credentials. token and secretKey are left untouched, so a test that
// wants them sent has to set them itself.
ApiExterneApiService::Fields apiAccountFields(const QString &nom)
{
    ApiExterneApiService::Fields fields;
    fields.nom = nom;
    fields.url = QStringLiteral("https://api.djomy.example/v1");
    fields.type = QStringLiteral("Paiement");
    fields.method = QStringLiteral("POST");
    fields.timeout = QStringLiteral("30");
    // Set to empty explicitly, because creation and update treat an empty field differently: the
    // creation test requires the key to be absent from the request body.
    fields.portApi = QString();
    return fields;
}

// A successful list envelope whose last pagination figure follows the number of rows, so an empty
// array makes a coherent empty list.
ScriptedAnswer apiListAnswer(const QJsonArray &rows)
{
    return ScriptedAnswer::json(200, Envelope().success(true).data(rows).pagination(1, 100, int(rows.size())));
}

} // namespace

// Every test builds its own environment as a local variable, so rows, scripted answers and
// recorded requests do not carry over. Functions ending in _data supply the rows for the test of
// the same name, which Qt Test runs once per row.
class ApiExterneServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, failed ones included. Without
    // it a service registered by one test would still be found by the next, and
    // stepRunsWithoutARegisteredService would fail its precondition.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // Made offline: a temporary id, an "api-ext-" uuid, the credentials
    // protected in the file. The step sends it with them, the row takes the
    // server's id, and no credential is kept once the back end holds them.
    void offlineCreationMeetsTheStep()
    {
        ApiExterneEnv env;
        // No POST answer is scripted in this test, so the step's creation depends on this declared
        // route to give the account its server id.
        env.f.declare(QStringLiteral("/api-externes"), {QStringLiteral("nom")}, {});
        env.f.goOffline();
        ApiExterneApiService::Fields fields = apiAccountFields(QStringLiteral("Djomy"));
        fields.token = kApiTokenPlain;
        fields.secretKey = kApiSecretPlain;
        const auto made = QCoro::waitFor(env.service->create(fields));
        QVERIFY(made.outcome.keptLocally());
        QCOMPARE(made.outcome.message, QStringLiteral("API externe créée localement (sera synchronisée plus tard)"));
        QVERIFY(made.record);
        // The record carries its id as text. A negative number marks an account the back end has
        // not numbered yet, so it cannot collide with a positive server id.
        const qint64 localId = made.record->id->toLongLong();
        QVERIFY(localId < 0);
        QVERIFY(made.record->uuid->startsWith(QStringLiteral("api-ext-")));
        // The sign is part of the id, so an account numbered -5 has a uuid ending in "--5": one
        // dash as separator, one as minus.
        QVERIFY(made.record->uuid->endsWith(QStringLiteral("-%1").arg(localId)));
        // Handed out without the credentials, only their presence.
        QVERIFY(!made.record->token && !made.record->secretKey);
        // Compared as an optional, so a flag left unset fails just as a false one does.
        QCOMPARE(made.record->hasToken, std::optional<bool>(true));
        QCOMPARE(made.record->hasSecretKey, std::optional<bool>(true));
        QCOMPARE(env.status(localId), QStringLiteral("pending"));
        QCOMPARE(env.f.backend.count("POST", "/api-externes"), 0);
        // Read before the step, while the credentials still have to be kept for sending. The
        // prefix check below completes the two byte searches: the token is present in a protected
        // form, not merely dropped.
        const QByteArray offlineBytes = env.fileBytes();
        QVERIFY(!offlineBytes.contains(kApiTokenPlain.toUtf8()));
        QVERIFY(!offlineBytes.contains(kApiSecretPlain.toUtf8()));
        QVERIFY(env.f.row("api_externes", localId).value("token").toString().startsWith(QStringLiteral("enc:v1:")));

        env.f.goOnline();
        QVERIFY(env.step());
        // Exactly one request is expected: a second would create the account twice on the back
        // end.
        const auto posts = env.f.backend.requestsTo("POST", "/api-externes");
        QCOMPARE(posts.size(), 1);
        const QJsonObject body = posts.first().json().toObject();
        // The row held the token under the "enc:v1:" prefix, so finding the plain value here shows
        // that the step restores it before sending.
        QCOMPARE(body.value("token").toString(), kApiTokenPlain);
        QCOMPARE(body.value("secret_key").toString(), kApiSecretPlain);
        QCOMPARE(body.value("nom").toString(), QStringLiteral("Djomy"));
        QVERIFY(!body.contains("port_api")); // empty: not sent with a creation
        // The temporary id and the uuid are local identifiers and must not reach the back end,
        // which assigns its own id.
        QVERIFY(!body.contains("id") && !body.contains("uuid"));

        QVERIFY(env.f.row("api_externes", localId).isEmpty());
        // Looked up by name because the server's id is not known in advance. One match, with the
        // negative id gone, means the local row was replaced; two would mean the server's copy was
        // added beside it.
        const QList<QVariantMap> rows = env.db->query("SELECT * FROM api_externes WHERE nom = 'Djomy'");
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().value("id").toLongLong() > 0);
        QCOMPARE(rows.first().value("sync_status").toString(), QStringLiteral("synced"));
        QVERIFY(rows.first().value("token").toString().isEmpty());
        QCOMPARE(rows.first().value("instance_id").toLongLong(), FeatureFixture::kInstance);
        // The files are read again because emptying a column does not prove that the plain text
        // was never written: SQLite can leave old content in free pages or in its journal.
        const QByteArray bytes = env.fileBytes();
        QVERIFY(!bytes.contains(kApiTokenPlain.toUtf8()));
        QVERIFY(!bytes.contains(kApiSecretPlain.toUtf8()));
    }

    // The step runs with no service registered (none opened the screen):
    // it makes its own and sends what waits.
    void stepRunsWithoutARegisteredService()
    {
        // The bare fixture is used instead of ApiExterneEnv, whose constructor would register the
        // very service this test needs to be missing.
        FeatureFixture f;
        f.signIn(kApiExterneKeys);
        f.declare(QStringLiteral("/api-externes"), {QStringLiteral("nom")}, {});
        f.startSync();
        SqliteConnection *db = QCoro::waitFor(f.database->database());
        // The negative id together with "pending" gives the row the shape of an offline creation,
        // which is what the step looks for when it sends new accounts.
        db->execute("INSERT INTO api_externes (id, uuid, nom, type, url, instance_id, is_deleted, created_at, "
                    "updated_at, sync_status) VALUES (-5, 'api-ext-1-5', 'Hors écran', 'Paiement', "
                    "'https://x.example', ?, 0, '2025-01-01T08:00:00', '2025-01-01T08:00:00', 'pending')",
                    {FeatureFixture::kInstance});
        // Checks the precondition itself: with a service left in the registry, the step could
        // succeed without making its own.
        QVERIFY(!ServiceRegistry::instance().findOrNull<ApiExterneApiService>());
        QVERIFY(QCoro::waitFor(f.sync->runStepExclusive(ApiExterneApiService::kStep)));
        QCOMPARE(f.backend.count("POST", "/api-externes"), 1);
        QVERIFY(f.row("api_externes", -5).isEmpty());
        QCOMPARE(db->query("SELECT id FROM api_externes WHERE nom = 'Hors écran' AND sync_status = 'synced'").size(), 1);
    }

    // Each answer to a creation, as the screen sees it and the row keeps
    // it: a refusal is never "saved locally" and is not sent again.
    void creationAnswers_data()
    {
        // "kind" drives three expectations: the outcome's predicates, its tone, and whether the
        // later step posts again. A refusal shows the back end's message and marks the row
        // "error"; a kept creation shows the local message and leaves it "pending".
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("rowStatus");
        QTest::addColumn<QString>("message");
        QTest::newRow("422") << 422 << "refused" << "error" << "L'URL est invalide";
        QTest::newRow("403") << 403 << "refused" << "error" << "L'URL est invalide";
        QTest::newRow("409") << 409 << "refused" << "error" << "L'URL est invalide";
        QTest::newRow("500") << 500 << "kept" << "pending" << "API externe créée localement (sera synchronisée plus tard)";
        // 429 is a 4xx status but belongs with 500: it says nothing against the account itself, so
        // the creation waits for another try.
        QTest::newRow("429") << 429 << "kept" << "pending" << "API externe créée localement (sera synchronisée plus tard)";
    }
    void creationAnswers()
    {
        QFETCH(int, status);
        QFETCH(QString, kind);
        QFETCH(QString, rowStatus);
        QFETCH(QString, message);
        ApiExterneEnv env;
        env.f.backend.on("POST", "/api-externes",
                         ScriptedAnswer::json(status, Envelope().success(false).message("L'URL est invalide")));
        const auto made = QCoro::waitFor(env.service->create(apiAccountFields(QStringLiteral("SMS"))));
        // Both predicates are checked on every row, so an outcome that is refused and kept at once
        // fails. For 422, refused() must be true and keptLocally() false.
        QCOMPARE(made.outcome.refused(), kind == QLatin1String("refused"));
        QCOMPARE(made.outcome.keptLocally(), kind == QLatin1String("kept"));
        QCOMPARE(made.outcome.tone(), kind == QLatin1String("refused") ? WriteOutcome::Tone::Error
                                                                       : WriteOutcome::Tone::Warning);
        QCOMPARE(made.outcome.message, message);
        // Even a refused creation returns its record and leaves a row under that id, so the typed
        // values are not lost.
        const qint64 id = made.record->id->toLongLong();
        QCOMPARE(env.status(id), rowStatus);

        // The creation was made online and has already posted, so only the difference counts. If
        // it posted once, a 422 stays at 1 after the step, a difference of 0, while a 500 goes
        // from 1 to 2.
        const int before = env.f.backend.count("POST", "/api-externes");
        // Gives any list read made during the step a readable, empty answer, so the result depends
        // on the waiting row alone.
        env.f.backend.on("GET", "/api-externes", apiListAnswer({}));
        QVERIFY(env.step());
        QCOMPARE(env.f.backend.count("POST", "/api-externes") - before, kind == QLatin1String("refused") ? 0 : 1);
    }

    // An edit that does not type the credentials again sends none and keeps
    // nothing; one that types a token sends that token only.
    void credentialsTravelOnlyWhenTypedAnew()
    {
        ApiExterneEnv env;
        env.storedAccount(7, QStringLiteral("Djomy"));
        // Answers with the request's own body plus the server's fields, so the reply follows each
        // edit. When a token is sent it comes back in the reply, which puts the later checks on
        // the record and the stored row to a real test.
        env.f.backend.on("PUT", "/api-externes/7", [](const testsupport::RecordedRequest &r) {
            QJsonObject row = r.json().toObject();
            row.insert("id", 7);
            row.insert("has_token", true);
            row.insert("updated_at", "2030-01-01T00:00:00");
            return ScriptedAnswer::json(200, Envelope().success(true).data(row));
        });
        ApiExterneApiService::Fields fields = apiAccountFields(QStringLiteral("Djomy prod"));
        // Blanks alone count as not typed: the key must be missing from the request, not sent as
        // spaces, which could overwrite the token the back end holds.
        fields.token = QStringLiteral("   ");
        const auto plain = QCoro::waitFor(env.service->update(7, fields));
        QVERIFY2(plain.outcome.saved(), qPrintable(plain.outcome.message));
        // Requests accumulate over the test, so last() picks the edit just made; the second update
        // is read the same way.
        QJsonObject body = env.f.backend.requestsTo("PUT", "/api-externes/7").last().json().toObject();
        QVERIFY(!body.contains("token") && !body.contains("secret_key"));
        QCOMPARE(body.value("nom").toString(), QStringLiteral("Djomy prod"));
        QCOMPARE(body.value("port_api").toString(), QString()); // an update sends a cleared field

        // The same fields are reused with the token alone changed. secretKey has never been set,
        // so its absence below shows that one credential does not drag the other along.
        fields.token = QStringLiteral("nouveau-jeton");
        const auto typed = QCoro::waitFor(env.service->update(7, fields));
        QVERIFY(typed.outcome.saved());
        body = env.f.backend.requestsTo("PUT", "/api-externes/7").last().json().toObject();
        QCOMPARE(body.value("token").toString(), QStringLiteral("nouveau-jeton"));
        QVERIFY(!body.contains("secret_key"));
        QVERIFY(!typed.record->token);
        QCOMPARE(typed.record->hasToken, std::optional<bool>(true));
        // The back end accepted the token, so no local copy is needed; has_token in the reply is
        // enough to show that one exists.
        QVERIFY(env.f.row("api_externes", 7).value("token").toString().isEmpty());
        QCOMPARE(env.status(7), QStringLiteral("synced"));
    }

    // A deletion the back end no longer knows is done, whatever word it uses.
    void deletionOfAnAccountGone_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("410") << 410;
    }
    void deletionOfAnAccountGone()
    {
        QFETCH(int, status);
        ApiExterneEnv env;
        env.storedAccount(41, QStringLiteral("Ancien"));
        env.f.backend.on("DELETE", "/api-externes/41",
                         ScriptedAnswer::json(status, Envelope().success(false).message("Introuvable")));
        // The HTTP status is a failure, yet the outcome must be saved(): the account is gone on
        // both sides, which is what was asked.
        const WriteOutcome gone = QCoro::waitFor(env.service->remove(41));
        QVERIFY2(gone.saved(), qPrintable(gone.message));
        // The row stays as a deleted, synced marker. An account that never reached the back end is
        // treated differently: its row is removed altogether.
        const QVariantMap row = env.f.row("api_externes", 41);
        QCOMPARE(row.value("is_deleted").toInt(), 1);
        QCOMPARE(row.value("sync_status").toString(), QStringLiteral("synced"));
    }

    // A refused deletion brings the account back, marked; one never sent is
    // removed here without a request.
    void refusedAndLocalDeletions()
    {
        ApiExterneEnv env;
        env.storedAccount(42, QStringLiteral("Lié"));
        env.f.backend.on("DELETE", "/api-externes/42",
                         ScriptedAnswer::json(409, Envelope().success(false).message("Compte lié à une caisse")));
        const WriteOutcome refused = QCoro::waitFor(env.service->remove(42));
        QVERIFY(refused.refused());
        QCOMPARE(refused.message, QStringLiteral("Compte lié à une caisse"));
        // The deletion flag is undone, so the account shows again, and the "error" status records
        // the refusal.
        QCOMPARE(env.f.row("api_externes", 42).value("is_deleted").toInt(), 0);
        QCOMPARE(env.status(42), QStringLiteral("error"));

        env.f.goOffline();
        const auto local = QCoro::waitFor(env.service->create(apiAccountFields(QStringLiteral("Brouillon"))));
        const qint64 localId = local.record->id->toLongLong();
        // Back online before the removal, so the missing DELETE comes from the account having no
        // server id and not from the lack of a connection.
        env.f.goOnline();
        env.f.backend.clearRequests();
        const WriteOutcome removed = QCoro::waitFor(env.service->remove(localId));
        QVERIFY(removed.saved());
        QCOMPARE(removed.message, QStringLiteral("API externe supprimée localement"));
        QVERIFY(env.f.row("api_externes", localId).isEmpty());
        QCOMPARE(env.f.backend.count("DELETE", QStringLiteral("/api-externes/%1").arg(localId)), 0);
    }

    // Answers the service cannot read are failures it returns, never throws.
    void unreadableAnswersAreFailures_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        // A valid envelope with success true and an object where the list belongs: a check of the
        // success flag alone would let it through.
        const QByteArray notList = R"({"success":true,"data":{"id":3}})";
        const QByteArray html = "<html>maintenance</html>";
        QTest::newRow("list html") << "list" << "/api-externes" << html << QByteArray("text/html");
        QTest::newRow("list data not a list") << "list" << "/api-externes" << notList << QByteArray("application/json");
        QTest::newRow("by-type html") << "type" << "/api-externes/by-type" << html << QByteArray("text/html");
        QTest::newRow("by-type data not a list") << "type" << "/api-externes/by-type" << notList
                                                 << QByteArray("application/json");
        QTest::newRow("detail html") << "detail" << "/api-externes/99" << html << QByteArray("text/html");
        QTest::newRow("test html") << "test" << "/api-externes/99/test" << html << QByteArray("text/html");
        // The envelope is well formed here too; the fault lies in one field, where text stands in
        // place of a number.
        QTest::newRow("test status not a number")
            << "test" << "/api-externes/99/test" << QByteArray(R"({"success":true,"data":{"status_code":"ok"}})")
            << QByteArray("application/json");
    }
    void unreadableAnswersAreFailures()
    {
        QFETCH(QString, call);
        QFETCH(QString, route);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        ApiExterneEnv env;
        // The connection test is the one call of the four that posts; the others read.
        const QString method = call == QLatin1String("test") ? QStringLiteral("POST") : QStringLiteral("GET");
        env.f.backend.on(method, route, ScriptedAnswer::raw(200, body, contentType));
        if (call == QLatin1String("list")) {
            const auto page = QCoro::waitFor(env.service->page({}));
            QVERIFY(!page.ok());
            QVERIFY(!page.failure.value("message").toString().isEmpty());
        } else if (call == QLatin1String("type")) {
            const auto payment = QCoro::waitFor(env.service->getByType());
            QVERIFY(!payment.ok());
        } else if (call == QLatin1String("detail")) {
            const auto one = QCoro::waitFor(env.service->getById(99));
            QVERIFY(!one.ok());
        } else {
            // testConnection reports a failure inside its own result type, so success and message
            // are checked instead of ok().
            const ApiTestResult test = QCoro::waitFor(env.service->testConnection(99));
            QVERIFY(!test.success);
            QVERIFY(!test.message.isEmpty());
        }
        // One recorded request shows that the failure came from reading the answer: the call did
        // reach the route, and it was not repeated.
        QCOMPARE(env.f.backend.count(method, route), 1);
    }

    // The connection test: offline sends nothing; the back end's verdict and
    // its figures; a 429 says to wait.
    void connectionTests()
    {
        ApiExterneEnv env;
        env.f.backend.on("POST", "/api-externes/5/test",
                         ScriptedAnswer::json(200, QJsonObject{{"success", true},
                                                               {"message", "Connexion OK"},
                                                               {"data", QJsonObject{{"status_code", 200},
                                                                                    {"response_time_ms", 84.5}}}}));
        const ApiTestResult passed = QCoro::waitFor(env.service->testConnection(5));
        QVERIFY(passed.success);
        QCOMPARE(passed.message, QStringLiteral("Connexion OK"));
        QCOMPARE(passed.statusCode, std::optional<int>(200));
        QCOMPARE(passed.responseTimeMs, std::optional<double>(84.5));

        // With neither message nor data in the answer, the service has to supply its own text, and
        // success false still decides the verdict.
        env.f.backend.on("POST", "/api-externes/6/test", ScriptedAnswer::json(200, QJsonObject{{"success", false}}));
        const ApiTestResult failed = QCoro::waitFor(env.service->testConnection(6));
        QVERIFY(!failed.success);
        QCOMPARE(failed.message, QStringLiteral("Test terminé"));

        env.f.backend.on("POST", "/api-externes/8/test",
                         ScriptedAnswer::json(429, Envelope().success(false).message("Trop de requêtes")));
        const ApiTestResult busy = QCoro::waitFor(env.service->testConnection(8));
        QVERIFY(!busy.success);
        // requestStatus holds the status of the call to the back end, apart from statusCode, which
        // carries the figure found in the answer's data.
        QCOMPARE(busy.requestStatus, 429);

        env.f.goOffline();
        // Route 5 was called earlier in this test and still has a successful answer scripted, so
        // the records are cleared to make a count of 0 meaningful.
        env.f.backend.clearRequests();
        const ApiTestResult offline = QCoro::waitFor(env.service->testConnection(5));
        QVERIFY(!offline.success);
        QCOMPARE(offline.message, QStringLiteral("Connexion Internet requise pour tester l'API"));
        QCOMPARE(env.f.backend.count("POST", "/api-externes/5/test"), 0);
    }

    // Offline reads: pages by name, the search in the URL too, and the
    // payment accounts by their exact type.
    void offlineReads()
    {
        ApiExterneEnv env;
        // Ids run from 101 to 125 and the numbers are padded to two digits, so order by name
        // equals order by number; unpadded, "Compte 10" would come before "Compte 2". The third
        // account gets a lower-case type for the exact match below.
        for (int i = 1; i <= 25; ++i)
            env.storedAccount(100 + i, QStringLiteral("Compte %1").arg(i, 2, 10, QLatin1Char('0')),
                              i == 3 ? QStringLiteral("paiement") : QStringLiteral("Paiement"));
        // Account 110 is "Compte 10", whose name does not contain the searched word, so a match
        // can come from the URL alone. The search is typed in capitals, which also shows that case
        // is ignored.
        env.db->execute("UPDATE api_externes SET url = 'https://sms.orange.example' WHERE id = 110");
        env.f.goOffline();
        ApiExterneApiService::ListQuery query;
        query.pageSize = 10;
        // 25 accounts at 10 a page make 3 pages; the third skips 20 and holds the last 5, starting
        // with "Compte 21".
        query.page = 3;
        Page<ApiExterne> third = QCoro::waitFor(env.service->getAll(query));
        QCOMPARE(third.items.size(), 5);
        QCOMPARE(third.lastPage, 3);
        QCOMPARE(third.total, 25);
        QCOMPARE(third.items.first().nom, QStringLiteral("Compte 21"));
        // A page past the last one is an empty list, not an error.
        query.page = 4;
        QVERIFY(QCoro::waitFor(env.service->getAll(query)).items.isEmpty());
        query.page = 1;
        query.search = QStringLiteral("ORANGE");
        const Page<ApiExterne> found = QCoro::waitFor(env.service->getAll(query));
        QCOMPARE(found.items.size(), 1);
        QCOMPARE(found.items.first().id, std::optional<QString>(QStringLiteral("110")));

        const auto payment = QCoro::waitFor(env.service->getByType());
        QVERIFY(payment.ok());
        // 25 accounts less the one typed "paiement" leave 24: unlike the search, the type is
        // compared with its case.
        QCOMPARE(payment.value->size(), 24);
        QCOMPARE(env.f.backend.count("GET", "/api-externes"), 0);
    }

    // Online, the list is the back end's; what waits here heads page 1; the
    // rows are stored without the credentials the back end sends.
    void onlineListStoresRowsAndShowsLocalWork()
    {
        ApiExterneEnv env;
        // A positive id with "pending" stands for an account the back end knows whose local change
        // has not been sent.
        env.storedAccount(9, QStringLiteral("En attente"), QStringLiteral("Paiement"), QStringLiteral("pending"));
        // The token in this row must not be kept or handed on, and has_token arrives as the number
        // 1, which has to be read as true.
        const QJsonArray rows{QJsonObject{{"id", 3},
                                          {"nom", "Orange"},
                                          {"url", "https://om.example"},
                                          {"token", "fuite-serveur"},
                                          {"has_token", 1},
                                          {"instance_id", FeatureFixture::kInstance}}};
        env.f.backend.on("GET", "/api-externes", apiListAnswer(rows));
        ApiExterneApiService::ListQuery query;
        const auto page = QCoro::waitFor(env.service->page(query));
        QVERIFY(page.ok());
        // One row from the back end plus one waiting here, although the answer's own pagination
        // counts a single row.
        QCOMPARE(page.value->items.size(), 2);
        QCOMPARE(page.value->items.at(0).nom, QStringLiteral("En attente"));
        QCOMPARE(page.value->items.at(1).hasToken, std::optional<bool>(true));
        QVERIFY(!page.value->items.at(1).token);
        // The query was left at its defaults, so these values are the ones the service sends when
        // the screen chooses nothing.
        const QUrlQuery sent = env.f.backend.requestsTo("GET", "/api-externes").first().query;
        QCOMPARE(sent.queryItemValue("sort_field"), QStringLiteral("created_at"));
        QCOMPARE(sent.queryItemValue("sort_direction"), QStringLiteral("desc"));
        QCOMPARE(sent.queryItemValue("per_page"), QStringLiteral("30"));
        const QVariantMap stored = env.f.row("api_externes", 3);
        QCOMPARE(stored.value("sync_status").toString(), QStringLiteral("synced"));
        QVERIFY(stored.value("token").toString().isEmpty());
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included below,
// after the class definition, for its slots and meta-object to be compiled.
TAVELO_TEST(ApiExterneServiceTest)
#include "api_externe_service_test.moc"
