// The first-generation account service: its stored session, the
// demonstration sign-in and the recovery requests through the legacy client.
#include "tests/support/fake_backend.h"
#include "tests/support/fake_secure_storage.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/services/recovery_error.h"
#include "app/services/api/api_service.h"
#include "app/services/auth_service.h"
#include "app/services/session/secure_storage.h"

#include <QCoroTask>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace app;
using namespace testsupport;

namespace {

// Awaits a request that may throw; answers the RecoveryError message or the result.
struct Outcome {
    // Stays empty when the request threw.
    QVariantMap result;
    // Set only when a RecoveryError was caught, so an empty optional means the request returned
    // normally.
    std::optional<QString> error;
};

// Taking the task by value keeps it alive in this coroutine's frame for the whole wait. Only
// RecoveryError is turned into an outcome; another exception type is not caught here.
QCoro::Task<Outcome> capture(QCoro::Task<QVariantMap> task)
{
    Outcome out;
    try {
        out.result = co_await std::move(task);
    } catch (const RecoveryError &e) {
        out.error = e.message();
    }
    co_return out;
}

} // namespace

// A session is split between two places: the token goes through m_secure and shows up in m_store,
// the profile goes to QSettings. Tests therefore prepare or inspect those two directly and use the
// service only for the step under test. init() gives each test new stores and cleared preferences,
// make() builds the service on them, and QCoro::waitFor() runs its coroutines to their end.
class AuthServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeSecureStorage> m_store;
    // Declared after m_store, so it is destroyed first even without cleanup(), which keeps the
    // same order.
    std::unique_ptr<SecureStorage> m_secure;

    // Without an api the option stays unset, which the last test relies on. The service gets plain
    // pointers to the storage and the api: a caller must declare its ApiService before the
    // returned service, so that it is destroyed after it.
    std::unique_ptr<AuthService> make(std::optional<QString> demo = std::nullopt, ApiService *api = nullptr)
    {
        AuthService::Options o;
        o.storage = m_secure.get();
        o.demoCode = demo;
        if (api)
            o.api = [api]() { return api; };
        return std::make_unique<AuthService>(o);
    }

    // Removes the service's own keys one by one and leaves other preferences alone.
    static void clearPrefs()
    {
        QSettings s;
        s.remove(AuthService::tokenKey());
        for (const QString &k : AuthService::profileKeys())
            s.remove(k);
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        // Cleared here as well as in cleanup(), so that values left by a run that was cut short
        // cannot reach the first test.
        clearPrefs();
        m_store = std::make_unique<FakeSecureStorage>();
        m_secure = std::make_unique<SecureStorage>();
    }
    // QtTest also calls this after a failed check, so a token or registered service does not leak
    // into the next test.
    void cleanup()
    {
        m_secure.reset();
        m_store.reset();
        clearPrefs();
        ServiceRegistry::instance().clear();
    }

    void nameSplit_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("prenom");
        QTest::addColumn<QString>("nom");
        // The split is at the last blank: the last word is the nom, all before it the prenom.
        QTest::newRow("three words") << "Awa Mariama Diallo" << "Awa Mariama" << "Diallo";
        // Without a blank the single word fills both names.
        QTest::newRow("one word") << "Awa" << "Awa" << "Awa";
        // Only the last blank is dropped; the other one stays at the end of "Awa ".
        QTest::newRow("double blank") << "Awa  Diallo" << "Awa " << "Diallo";
        QTest::newRow("empty") << "" << "" << "";
    }
    void nameSplit()
    {
        QFETCH(QString, stored);
        QFETCH(QString, prenom);
        QFETCH(QString, nom);
        const auto names = AuthService::splitName(stored);
        QCOMPARE(names.first, prenom);
        QCOMPARE(names.second, nom);
    }

    void roles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("role");
        QTest::newRow("Teacher") << "Teacher" << int(UserRole::teacher);
        QTest::newRow("admin") << "admin" << int(UserRole::admin);
        QTest::newRow("parent") << "PARENT" << int(UserRole::parent);
        // The name holds "admin" but is not read as it: the result is student.
        QTest::newRow("superadmin") << "superadmin" << int(UserRole::student);
    }
    void roles()
    {
        QFETCH(QString, text);
        QFETCH(int, role);
        QCOMPARE(int(AuthService::parseRole(text)), role);
    }

    // The token lives in the secure store; the rest in the preferences.
    void restoresTheStoredSession()
    {
        // Placed straight into the fake store, so the session is restored without any sign-in
        // before it.
        m_store->values.insert("token", "t-123");
        QSettings s;
        s.setValue("user_name", "Awa Diallo");
        s.setValue("user_role", "Teacher");
        s.setValue("user_avatar", "");
        auto auth = make();
        QVERIFY(QCoro::waitFor(auth->checkLoginStatus()));
        const User &u = *auth->currentUser();
        QCOMPARE(u.prenom, QStringLiteral("Awa"));
        QCOMPARE(u.nom, QStringLiteral("Diallo"));
        QCOMPARE(u.role, std::optional<UserRole>(UserRole::teacher));
        // The avatar was stored as empty text and comes back as such; the placeholder image
        // appears only when the key is missing, as in the test of the moved token.
        QCOMPARE(u.photo, std::optional<QString>(QString()));
        // No identifier was stored above, yet the uuid is "0" rather than absent.
        QCOMPARE(u.uuid, std::optional<QString>(QStringLiteral("0")));
        QCOMPARE(u.token, std::optional<QString>(QStringLiteral("t-123")));
    }

    // A stored name is not enough: an empty token counts as no session, so the check answers false
    // and sets no user.
    void emptyTokenRestoresNothing()
    {
        m_store->values.insert("token", "");
        QSettings().setValue("user_name", "Awa Diallo");
        auto auth = make();
        QVERIFY(!QCoro::waitFor(auth->checkLoginStatus()));
        QVERIFY(!auth->currentUser());
    }

    // A token an older build left in the preferences is moved out of them.
    void plainTokenMovesToTheSecureStore()
    {
        // QSettings objects of one process see each other's changes at once, so the service finds
        // this value without a sync().
        QSettings().setValue("token", "old-token");
        auto auth = make();
        QVERIFY(QCoro::waitFor(auth->checkLoginStatus()));
        QCOMPARE(m_store->value("token"), QStringLiteral("old-token"));
        QVERIFY(!QSettings().contains("token"));
        QCOMPARE(auth->currentUser()->photo, std::optional<QString>(QStringLiteral("assets/images/placeholder.jpg")));
    }

    void logoutClearsEverything()
    {
        // The demonstration code is the short way to a complete session, with token and profile,
        // for logout() to clear.
        auto auth = make(QStringLiteral("123456"));
        QVERIFY(QCoro::waitFor(auth->verifyOtp("123456")));
        // Only the prefix is compared, as the test does not fix the rest of the token.
        QVERIFY(m_store->value("token").startsWith("mock_token_"));
        QVERIFY(!QSettings().contains("token"));
        QCOMPARE(QSettings().value("user_name").toString(), QStringLiteral("Utilisateur Demo"));
        QCoro::waitFor(auth->logout());
        QVERIFY(!auth->currentUser());
        QVERIFY(!m_store->contains("token"));
        for (const QString &k : AuthService::profileKeys())
            QVERIFY2(!QSettings().contains(k), qPrintable(k));
        // Nothing stored: still completes.
        QCoro::waitFor(auth->logout());
        QVERIFY(!auth->currentUser());
    }

    void demoSignIn_data()
    {
        QTest::addColumn<QString>("demo");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("accepted");
        // The empty text reaches make() as an optional that holds an empty string, not as nullopt,
        // so these two rows cover a setting that is present but blank.
        QTest::newRow("no demo setting") << "" << "000000" << false;
        // Setting and code are equal here, so a bare comparison would sign the user in; an empty
        // setting has to refuse every code.
        QTest::newRow("no demo, empty code") << "" << "" << false;
        QTest::newRow("wrong code") << "482913" << "482914" << false;
        QTest::newRow("demo code") << "482913" << "482913" << true;
    }
    void demoSignIn()
    {
        QFETCH(QString, demo);
        QFETCH(QString, code);
        QFETCH(bool, accepted);
        auto auth = make(demo);
        QCOMPARE(QCoro::waitFor(auth->verifyOtp(code)), accepted);
        QCOMPARE(bool(auth->currentUser()), accepted);
        // A refused code must leave no token behind, or the next checkLoginStatus() would restore
        // a session from it.
        QCOMPARE(m_store->contains("token"), accepted);
        if (accepted)
            QCOMPARE(auth->currentUser()->role, std::optional<UserRole>(UserRole::student));
    }

    // The push callback records the route and makes it the current one. The first call therefore
    // goes from "/login" to "/otp"; the second finds "/otp" already open, pushes nothing and still
    // answers true.
    void loginWithPhoneOpensTheScreenOnce()
    {
        AuthService::Options o;
        o.storage = m_secure.get();
        QStringList pushed;
        QString current = "/login";
        // Captures the locals by reference, which holds because they are declared before the
        // service and outlive it.
        o.push = [&](const QString &r, const QVariant &a) {
            pushed << r + "|" + a.toMap().value("phoneNumber").toString();
            current = r;
        };
        o.currentRoute = [&]() { return current; };
        AuthService auth(o);
        QVERIFY(QCoro::waitFor(auth.loginWithPhone("+224622000111")));
        QVERIFY(QCoro::waitFor(auth.loginWithPhone("+224622000111")));
        QCOMPARE(pushed, QStringList{"/otp|+224622000111"});
    }

    // The route column does double duty: it is scripted on the back end and selects the service
    // method to call. Every row expects an error.
    void recovery_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // The back end's message is passed on bare, without a prefix.
        QTest::newRow("forgot 404 cleaned")
            << "/auth/forgot-password" << 404 << QByteArray(R"({"success":false,"message":"Utilisateur introuvable"})")
            << "Utilisateur introuvable";
        // The answer has no message, so the service's own text is expected.
        QTest::newRow("forgot not success")
            << "/auth/forgot-password" << 200 << QByteArray(R"({"success":false})")
            << "Impossible d'envoyer le code de réinitialisation.";
        // Even with "success" true, a 201 ends as an error that carries the answer's message.
        QTest::newRow("otp 201") << "/auth/verify-otp" << 201
                                 << QByteArray(R"({"success":true,"message":"Créé"})") << "Créé";
        // A 400 puts "Requête invalide: " before the message.
        QTest::newRow("otp 400") << "/auth/verify-otp" << 400
                                 << QByteArray(R"({"success":false,"message":"Code expiré"})")
                                 << "Requête invalide: Code expiré";
        // The refusal comes with status 200, and its message is wrapped twice: "Exception: "
        // first, then the text of the reset.
        QTest::newRow("reset refused")
            << "/auth/reset-password" << 200 << QByteArray(R"({"success":false,"message":"Jeton invalide"})")
            << "Erreur lors de la réinitialisation: Exception: Jeton invalide";
    }
    void recovery()
    {
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        FakeBackend backend;
        // The server has to listen before its address is read for the client below.
        QVERIFY(backend.start());
        backend.on("POST", route, ScriptedAnswer::raw(status, body, "application/json"));
        ApiService::Options ao;
        ao.baseUrl = backend.apiBaseUrl();
        // Gives the client a navigation callback that does nothing, as there are no screens here.
        ao.navigateReplacingAll = [](const QString &) {};
        ApiService api(ao);
        QCoro::waitFor(api.onInit());
        auto auth = make(std::nullopt, &api);
        Outcome out;
        if (route == QLatin1String("/auth/forgot-password"))
            out = QCoro::waitFor(capture(auth->forgotPassword("a@b.gn")));
        else if (route == QLatin1String("/auth/verify-otp"))
            out = QCoro::waitFor(capture(auth->verifyResetOtp("a@b.gn", "123456")));
        else
            out = QCoro::waitFor(capture(auth->resetPassword("a@b.gn", "p", "p", "123456")));
        // Had the request returned normally, the optional would be empty and differ from every
        // row.
        QCOMPARE(out.error, std::optional<QString>(error));
        // Exactly one request: a failed recovery call is not repeated.
        QCOMPARE(backend.count("POST", route), 1);
    }

    void forgotPasswordChoiceWithBadInstances()
    {
        FakeBackend backend;
        QVERIFY(backend.start());
        // "instances" is text where a list belongs, and there is no message. The choice must still
        // come back as a normal result, with no entries and the default message.
        backend.on("POST", "/auth/forgot-password",
                   ScriptedAnswer::json(200, QJsonObject{{"success", true},
                                                         {"requires_instance_selection", true},
                                                         {"instances", "x"}}));
        ApiService::Options ao;
        ao.baseUrl = backend.apiBaseUrl();
        ApiService api(ao);
        QCoro::waitFor(api.onInit());
        auto auth = make(std::nullopt, &api);
        // The two numbers differ so that a swap would show in the body checked below: 12 must
        // arrive as instance_id, 7 as utilisateur_id.
        const Outcome out = QCoro::waitFor(capture(auth->forgotPassword("a@b.gn", 12, 7)));
        QVERIFY(!out.error);
        QCOMPARE(out.result.value("instances").toList().size(), 0);
        QCOMPARE(out.result.value("message").toString(),
                 QStringLiteral("Plusieurs établissements correspondent à cet email."));
        const QJsonObject sent = backend.requestsTo("POST", "/auth/forgot-password").first().json().toObject();
        QCOMPARE(sent.value("instance_id").toInt(), 12);
        QCOMPARE(sent.value("utilisateur_id").toInt(), 7);
    }

    // With no api option the call must end in a RecoveryError, which capture() turns into text,
    // instead of using a missing client.
    void withoutApiServiceTheRequestFails()
    {
        auto auth = make();
        const Outcome out = QCoro::waitFor(capture(auth->forgotPassword("a@b.gn")));
        QCOMPARE(out.error, std::optional<QString>(QStringLiteral("Service API non disponible")));
    }
};

TAVELO_TEST(AuthServiceTest)
#include "auth_service_test.moc"
