// The payment screen over the real external accounts service, a real
// database file and "/api-externes" on the fake back end: opening the
// screen rewrites no account (a production URL stays; a webhook URL is
// repaired only once the user agrees), saving credentials keeps the
// account's URL and sends only what was typed, a refusal is red and not
// sent again, offline the save is kept locally, and the file never holds
// the typed secret.
#include "tests/shell/djomy/djomy_world.h"
#include "tests/support/test_registry.h"

#include "app/modules/djomy/controllers/djomy_account_calls.h"
#include "app/services/api_externes/api_externe_api_service.h"
#include "app/translations/app_translations.h"
#include "app/utils/djomy_provider_settings.h"

#include <QFile>

using namespace app;
using djomyscreentest::DjomyWorld;
using testsupport::ScriptedAnswer;

namespace {

// Resolves the key through AppTranslations, so an expected text follows the translation table and
// a reworded sentence does not break the tests.
QString djomyAccountsText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// Builds an account as the server lists it. One flag sets both has_token and has_secret_key, and
// no credential value is included, so the client can learn that credentials exist but not what
// they are. The uuid follows the id: 7 gives "srv-7".
QJsonObject djomyServerAccount(qint64 id, const QString &nom, const QString &url, bool credentials)
{
    return QJsonObject{{"id", id},
                       {"uuid", QStringLiteral("srv-%1").arg(id)},
                       {"nom", nom},
                       {"type", "Paiement"},
                       {"url", url},
                       {"method", "POST"},
                       {"timeout", "30"},
                       {"has_token", credentials},
                       {"has_secret_key", credentials},
                       {"instance_id", testsupport::FeatureFixture::kInstance},
                       {"created_at", "2025-01-10T08:00:00.000000Z"},
                       {"updated_at", "2025-01-10T08:00:00.000000Z"}};
}

struct DjomyAccountsEnv {
    // The service is registered and its onInit awaited before sync starts, so a controller built
    // later finds a working service. Tests seed the resource after this constructor and before
    // loadInitialData.
    DjomyAccountsEnv()
        : resource(world.f.declare(QStringLiteral("/api-externes"), {QStringLiteral("nom"), QStringLiteral("url")}, {}))
    {
        world.f.putService<ApiExterneApiService>();
        QCoro::waitFor(ApiExterneApiService::ensureRegistered().onInit());
        world.f.startSync();
    }

    std::unique_ptr<DjomyIntegrationController> controller()
    {
        return world.controller(DjomyAccountCalls::fromService());
    }

    // The "{}" stands for the id segment, so an update to whichever account is counted, not just
    // one to the seeded account.
    QList<testsupport::RecordedRequest> puts() const
    {
        return world.f.backend.requestsTo("PUT", "/api-externes/{}");
    }

    // Must stay declared above resource: members are initialised in declaration order, and the
    // initialiser of resource calls world.f.declare.
    DjomyWorld world;
    testsupport::PagedResource &resource;
};

} // namespace

class DjomyAccountsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function. The registry is a process-wide singleton, so a
    // service left in it would reach the next test.
    void cleanup() { ServiceRegistry::instance().clear(); }

    void productionUrlSurvivesOpening()
    {
        DjomyAccountsEnv env;
        const QString production = QStringLiteral("https://api.") + DjomyProviderSettings::domain() + QStringLiteral("/v1");
        env.resource.seed({djomyServerAccount(7, "Djomy Production", production, true)});
        auto c = env.controller();
        QCoro::waitFor(c->loadInitialData());
        QCOMPARE(c->djomyApis().size(), 1);
        QCOMPARE(c->selectedApiId(), std::optional<qint64>(7));
        QCOMPARE(c->selectedBaseUrl(), production);
        // Counting PUTs alone would miss a rewrite that stayed on this machine, so the
        // confirmations, the local row and the server copy are checked as well.
        QVERIFY(env.puts().isEmpty());
        QVERIFY(env.world.f.ui.confirmations.isEmpty());
        QCOMPARE(env.world.f.row(QStringLiteral("api_externes"), 7).value("url").toString(), production);
        QCOMPARE(env.resource.find(7)->value("url").toString(), production);
        // Fields start empty: a stored credential is never read back.
        QVERIFY(c->clientIdField().text().isEmpty());
        QVERIFY(c->clientSecretField().text().isEmpty());
        // True although both fields are empty: the seeded account carries nothing but the two has_
        // flags, so the answer has to come from them.
        QVERIFY(c->hasValidCredentials());
    }

    void webhookUrlRepairedOnlyOnceAgreed()
    {
        DjomyAccountsEnv env;
        const QString webhook = QStringLiteral("https://ecole.example/api/djomy/webhook");
        env.resource.seed({djomyServerAccount(8, "Djomy", webhook, true)});
        // Set before loading, because the repair question is asked inside loadInitialData and the
        // scripted answer must already be in place.
        env.world.f.ui.confirmAnswer = false;
        auto c = env.controller();
        QCoro::waitFor(c->loadInitialData());
        QCOMPARE(env.world.f.ui.confirmations.size(), 1);
        QVERIFY(env.puts().isEmpty());
        // Declined once: not asked again on this screen.
        QCoro::waitFor(c->loadInitialData());
        QCOMPARE(env.world.f.ui.confirmations.size(), 1);
        QCOMPARE(env.resource.find(8)->value("url").toString(), webhook);

        env.world.f.ui.confirmAnswer = true;
        // The refusal belongs to one controller. A new one over the same database and server may
        // propose the repair again, and this time the scripted answer is yes.
        auto again = env.controller();
        QCoro::waitFor(again->loadInitialData());
        QCOMPARE(env.puts().size(), 1);
        const QJsonObject body = env.puts().first().json().toObject();
        QCOMPARE(body.value("url").toString(), DjomyProviderSettings::sandboxBaseUrl());
        // The keys must be absent, not empty: the account already has credentials, and a repair of
        // the URL has no new value to give for them.
        QVERIFY(!body.contains("token"));
        QVERIFY(!body.contains("secret_key"));
        QCOMPARE(again->successMessage(), djomyAccountsText("djomy_url_fixed"));
        // The list held by the controller shows the new URL without another loadInitialData.
        QCOMPARE(again->djomyApis().first().url, DjomyProviderSettings::sandboxBaseUrl());
    }

    void savingCredentialsKeepsTheUrl()
    {
        DjomyAccountsEnv env;
        const QString production = QStringLiteral("https://api.") + DjomyProviderSettings::domain();
        env.resource.seed({djomyServerAccount(9, "Djomy", production, false)});
        auto c = env.controller();
        QCoro::waitFor(c->loadInitialData());
        // The spaces around the identifier are deliberate input: "  client-42 " must reach the
        // server as "client-42".
        c->clientIdField().setText(QStringLiteral("  client-42 "));
        c->clientSecretField().setText(QStringLiteral("sk-tres-secret-42"));
        QCoro::waitFor(c->saveCredentials());
        QCOMPARE(c->successMessage(), djomyAccountsText("djomy_credentials_saved"));
        QVERIFY(c->errorMessage().isEmpty());
        QCOMPARE(env.puts().size(), 1);
        const QJsonObject body = env.puts().first().json().toObject();
        // The URL travels with the credentials, so it must be the account's own production address
        // and not the sandbox default.
        QCOMPARE(body.value("url").toString(), production);
        QCOMPARE(body.value("token").toString(), QStringLiteral("client-42"));
        QCOMPARE(body.value("secret_key").toString(), QStringLiteral("sk-tres-secret-42"));
        // Both fields are emptied after a successful save, so the secret does not stay on the
        // screen.
        QVERIFY(c->clientIdField().text().isEmpty());
        QVERIFY(c->clientSecretField().text().isEmpty());
        QVERIFY(!c->isSavingCredentials());
        // The file holds no plain secret.
        SqliteConnection *db = QCoro::waitFor(env.world.f.database->database());
        // In WAL mode SQLite keeps recent commits in a separate file. The checkpoint moves them
        // into tavelo.db; without it the search below could pass merely because the saved row had
        // not reached that file yet.
        db->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        QFile file(env.world.f.dir.filePath(QStringLiteral("tavelo.db")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("sk-tres-secret-42"));
    }

    void refusalIsRedAndNotSentAgain()
    {
        DjomyAccountsEnv env;
        env.resource.seed({djomyServerAccount(10, "Djomy", "https://api.example", false)});
        auto c = env.controller();
        QCoro::waitFor(c->loadInitialData());
        // Queued before the save so that the PUT sent by saveCredentials receives this refusal.
        env.world.f.backend.enqueue("PUT", "/api-externes/{}",
                                    ScriptedAnswer::json(422, QJsonObject{{"success", false},
                                                                          {"message", "Identifiant client invalide"}}));
        c->clientIdField().setText(QStringLiteral("x"));
        c->clientSecretField().setText(QStringLiteral("y"));
        QCoro::waitFor(c->saveCredentials());
        // The server's own message is shown as it stands, not a translated general one.
        QCOMPARE(c->errorMessage(), QStringLiteral("Identifiant client invalide"));
        QVERIFY(c->successMessage().isEmpty());
        QCOMPARE(env.puts().size(), 1);
        // The row is marked "error" where the offline save below leaves "pending". That difference
        // is what keeps a refused change out of the next sync.
        QCOMPARE(env.world.f.row(QStringLiteral("api_externes"), 10).value("sync_status").toString(), QStringLiteral("error"));
        // An explicit sync pass gives the row a chance to be sent again; the PUT count must stay
        // at 1.
        QCoro::waitFor(env.world.f.sync->syncNow());
        QCOMPARE(env.puts().size(), 1);
    }

    void offlineSaveIsKeptLocally()
    {
        DjomyAccountsEnv env;
        env.resource.seed({djomyServerAccount(11, "Djomy", "https://api.example", false)});
        auto c = env.controller();
        QCoro::waitFor(c->loadInitialData());
        // The connection drops after loading, so the account is already stored locally and
        // selected when the save is made.
        env.world.f.goOffline();
        c->clientIdField().setText(QStringLiteral("client"));
        c->clientSecretField().setText(QStringLiteral("secret-hors-ligne"));
        QCoro::waitFor(c->saveCredentials());
        QCOMPARE(c->successMessage(), djomyAccountsText("djomy_credentials_saved_locally"));
        QVERIFY(env.puts().isEmpty());
        // "pending" marks the row as still to be sent, while the column checked next must not
        // contain the typed secret in plain form.
        QCOMPARE(env.world.f.row(QStringLiteral("api_externes"), 11).value("sync_status").toString(), QStringLiteral("pending"));
        QVERIFY(!env.world.f.row(QStringLiteral("api_externes"), 11).value("secret_key").toString().contains("secret-hors-ligne"));
    }

    void presetAccountIsCreatedAndChosen()
    {
        DjomyAccountsEnv env;
        auto c = env.controller();
        QCoro::waitFor(c->loadInitialData());
        // Nothing was seeded, so the account found at the end can only come from the preset.
        QVERIFY(c->djomyApis().isEmpty());
        QCoro::waitFor(c->createDjomyPreset());
        const auto posted = env.world.f.backend.requestsTo("POST", "/api-externes");
        QCOMPARE(posted.size(), 1);
        const QJsonObject body = posted.first().json().toObject();
        QCOMPARE(body.value("nom").toString(), QStringLiteral("Djomy Paiement (Sandbox)"));
        QCOMPARE(body.value("type").toString(), QStringLiteral("Paiement"));
        QCOMPARE(body.value("url").toString(), DjomyProviderSettings::sandboxBaseUrl());
        QCOMPARE(c->successMessage(), djomyAccountsText("djomy_preset_created"));
        QCOMPARE(c->djomyApis().size(), 1);
        // QVERIFY leaves the test when it fails, so the optional is not dereferenced empty on the
        // next line.
        QVERIFY(c->selectedApiId());
        QVERIFY(*c->selectedApiId() > 0);
        QVERIFY(!c->isLoading());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included here, after the
// class definition.
TAVELO_TEST(DjomyAccountsTest)
#include "djomy_accounts_test.moc"
