// The sign-in, two-factor, password change and recovery flows of the shared
// account controller against the fake back end.
#include "tests/support/test_registry.h"

#include "tests/services/session_fixture.h"

#include "app/core/service_registry.h"
#include "app/modules/auth/controllers/auth_controller.h"
#include "app/modules/auth/controllers/second_ticker.h"
#include "app/modules/auth/services/forced_password_change_guard.h"
#include "app/modules/auth/services/password_change_requirement.h"
#include "app/modules/auth/services/password_recovery_client.h"
#include "app/modules/auth/views/reset_password_view.h"
#include "app/modules/two_fa/controllers/two_fa_controller.h"
#include "app/modules/two_fa/services/device_authenticator.h"
#include "app/translations/current_locale.h"
#include "app/widgets/text_controller.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QSettings>
#include <QStandardPaths>
#include <QPushButton>
#include <QTest>

using namespace app;

namespace {

// One route change as a navigation hook reported it. The how field holds "push", "all" or "top"
// depending on which hook ran, so a test can tell a pushed route from one that replaced others.
struct Navigation {
    QString how;
    QString route;
    QVariant arguments;
};

// Device verification without hardware, answering as told.
class ScriptedDevice : public DeviceAuthenticator {
public:
    // With all three answers false, an untouched instance acts as a device without biometrics,
    // which is what biometricUnavailable relies on. The overrides read these fields when called,
    // so a test may set them after handing the device to a controller.
    bool biometrics = false;
    bool supported = false;
    bool passes = false;
    QCoro::Task<bool> canCheckBiometrics() override { co_return biometrics; }
    QCoro::Task<bool> isDeviceSupported() override { co_return supported; }
    QCoro::Task<bool> authenticate(QString, bool) override { co_return passes; }
};

} // namespace

// Drives the controllers through their public calls and judges them by three traces: the requests
// the fake back end received, the routes and snackbars recorded here, and the controller's own
// state. Qt Test runs init and cleanup around each data row, so no row sees the records or the
// server state of another.
class AuthFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<sessiontest::SessionFixture> m_fx;
    // Its hooks reach into the fixture and the recovery client through this object, so it has to
    // go before them. cleanup does that explicitly.
    std::unique_ptr<AuthController> m_auth;
    std::unique_ptr<PasswordRecoveryClient> m_recovery;
    QList<Navigation> m_nav;
    QStringList m_snacks;
    // m_offered gets one entry per call of the instance chooser, holding the list shown that time.
    // m_choices holds the scripted answers, taken from the front. Once it is empty the chooser
    // answers nullopt, as if the user had cancelled.
    QList<QList<QVariantMap>> m_offered;
    QList<std::optional<QVariantMap>> m_choices;

    // Builds the controller with hooks that record instead of showing anything, then runs its
    // onInit. The returned pointer is owned by m_auth and dies with the next makeController or
    // with cleanup. Pass a temporary password only where the rule against reusing it is under
    // test.
    AuthController *makeController(const QString &temporary = QString())
    {
        AuthController::Hooks hooks;
        // Looked up on each call rather than captured once, so the controller sees whatever the
        // fixture holds at that moment, including null after the session has been released.
        hooks.session = [this]() { return m_fx->session.get(); };
        hooks.recovery = [this]() { return m_recovery.get(); };
        hooks.push = [this](const QString &r, const QVariant &a) { m_nav << Navigation{"push", r, a}; };
        hooks.replaceAll = [this](const QString &r, const QVariant &a) { m_nav << Navigation{"all", r, a}; };
        hooks.replaceTop = [this](const QString &r, const QVariant &a) { m_nav << Navigation{"top", r, a}; };
        // Title and text are joined into one string, so a failed sign-in is recorded as "Erreur:
        // Email ou mot de passe incorrect". The tone and the number are dropped and no test can
        // check them.
        hooks.snackbar = [this](const QString &m, const QString &t, app::WriteOutcome::Tone, int) { m_snacks << t + ": " + m; };
        // Finishes at once whatever number it is given, so pauses in a flow cost no test time.
        hooks.wait = [](int) -> QCoro::Task<void> { co_return; };
        hooks.chooseInstance = [this](QList<QVariantMap> c) -> QCoro::Task<std::optional<QVariantMap>> {
            m_offered << c;
            co_return m_choices.isEmpty() ? std::nullopt : m_choices.takeFirst();
        };
        hooks.temporaryPassword = temporary;
        m_auth = std::make_unique<AuthController>(hooks);
        m_auth->onInit();
        return m_auth.get();
    }

    // Blocks until the flow ends while the event loop keeps running, which the local network
    // answers need. The inner lambda is a temporary captured by reference; it stays alive because
    // waitFor returns only after the coroutine is done. Exceptions from the flow are swallowed, so
    // a test must check the resulting state and not count on a throw.
    template<class F>
    void run(F &&f)
    {
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            try {
                co_await f();
            } catch (...) {
            }
        }());
    }

    // Types the texts into the controller's own fields, as the view would, and waits for the login
    // to finish. makeController has to run first, since m_auth is dereferenced directly.
    void signIn(const QString &email, const QString &password)
    {
        m_auth->emailController()->setText(email);
        m_auth->passwordController()->setText(password);
        run([this]() { return m_auth->submitLogin(); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sends the standard Qt locations to test folders, so the run does not touch the user's
        // own files. It must come before anything asks for such a path.
        QStandardPaths::setTestModeEnabled(true);
        // The controllers' texts come from the tables; the program starts in French.
        app::CurrentLocale::instance().setLocale(app::AppLocale::frFR());
    }
    // The locale object is shared by the whole process, so the French choice is dropped once this
    // class is done.
    void cleanupTestCase() { app::CurrentLocale::instance().setLocale(std::nullopt); }

    void init()
    {
        // The requirement outlives a controller, so a leftover from an earlier run could redirect
        // a user here. It is cleared both before and after each test.
        PasswordChangeRequirement::clear();
        m_fx = std::make_unique<sessiontest::SessionFixture>();
        m_fx->connect();
        m_fx->start();
        // Needs the base URL of the fake back end, so it can only be built once the fixture
        // exists.
        m_recovery = std::make_unique<PasswordRecoveryClient>(m_fx->backend.apiBaseUrl());
        m_nav.clear();
        m_snacks.clear();
        m_offered.clear();
        m_choices.clear();
    }

    void cleanup()
    {
        // The order matters: first the controller, whose hooks use the other objects, then the
        // recovery client, then the registry, which in some tests owns the session or the
        // controller, and last the fixture with the back end they talk to.
        m_auth.reset();
        m_recovery.reset();
        ServiceRegistry::instance().clear();
        m_fx.reset();
        PasswordChangeRequirement::clear();
    }

    // ---- sign-in ---------------------------------------------------------------

    void roleHomes_data()
    {
        // The role sent by the server and the route are separate words: "enseignant" leads to
        // "/enseignant-dashboard", while "admin" leads to plain "/home".
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("home");
        QTest::newRow("admin") << "admin" << "/home";
        QTest::newRow("parent") << "parent" << "/parent-dashboard";
        QTest::newRow("teacher") << "enseignant" << "/enseignant-dashboard";
    }
    void roleHomes()
    {
        QFETCH(QString, role);
        QFETCH(QString, home);
        // The role is put into the server state before signing in, because the home route is
        // chosen from the user in the login answer.
        m_fx->routes->state().user = testsupport::SessionRoutes::sampleUser(7, role);
        makeController();
        signIn(m_fx->routes->state().email, m_fx->routes->state().password);
        // QCOMPARE leaves the function when it fails, so this size check also protects the
        // m_nav[0] accesses that follow.
        QCOMPARE(m_nav.size(), 1);
        QCOMPARE(m_nav[0].how, QStringLiteral("all"));
        QCOMPARE(m_nav[0].route, home);
        QVERIFY(m_auth->emailController()->text().isEmpty());
        QVERIFY(m_auth->passwordController()->text().isEmpty());
        QVERIFY(!m_auth->isLoading());
    }

    // A refused login must not navigate, and the typed password stays so the user can correct it.
    // A successful login empties both fields instead.
    void failureShowsServerMessageAndKeepsTexts()
    {
        makeController();
        signIn(m_fx->routes->state().email, QStringLiteral("wrong-pass"));
        QVERIFY(m_nav.isEmpty());
        QCOMPARE(m_snacks, QStringList{QStringLiteral("Erreur: Email ou mot de passe incorrect")});
        QCOMPARE(m_auth->passwordController()->text(), QStringLiteral("wrong-pass"));
        QVERIFY(!m_auth->isLoading());
    }

    // Each choice leads to another login request with the chosen ids. Here the first request
    // carries none, the second 12 and 40, the third 14 alone, and the final nullopt ends the loop
    // without a fourth request.
    void choiceRetriesWithChosenIds()
    {
        auto &state = m_fx->routes->state();
        state.loginAnswer = testsupport::SessionRoutes::LoginAnswer::InstanceSelection;
        makeController();
        // The second request asks again; the user then picks an entry whose ids are texts.
        m_choices << QVariantMap{{"instance_id", 12}, {"utilisateur_id", 40}}
                  << QVariantMap{{"instance_id", QStringLiteral("14")}, {"utilisateur_id", QStringLiteral("x")}}
                  << std::nullopt;
        signIn(state.email, state.password);
        const auto logins = m_fx->backend.requestsTo("POST", "/auth/login");
        QCOMPARE(logins.size(), 3);
        QVERIFY(!logins[0].json().toObject().contains("instance_id"));
        QCOMPARE(logins[1].json().toObject().value("instance_id").toInt(), 12);
        QCOMPARE(logins[1].json().toObject().value("utilisateur_id").toInt(), 40);
        // The text "14" has to be sent as a JSON number: toInt on a JSON string would give 0 and
        // fail here. The "x" of the same entry is no number, so its key is left out rather than
        // sent as 0.
        QCOMPARE(logins[2].json().toObject().value("instance_id").toInt(), 14);
        QVERIFY(!logins[2].json().toObject().contains("utilisateur_id"));
        // The non-map entry of "instances" is not offered.
        QCOMPARE(m_offered.size(), 3);
        QCOMPARE(m_offered[0].size(), 2);
        // Cancelling the choice is not an error: no route, no snackbar, and the typed email is
        // kept for another try.
        QVERIFY(m_nav.isEmpty());
        QVERIFY(m_snacks.isEmpty());
        QCOMPARE(m_auth->emailController()->text(), state.email);
        QVERIFY(!m_auth->isLoading());
    }

    // The verification screen gets what it needs through the route arguments: the user id, the
    // methods in the server's order and the challenge. The route is pushed on top of the login,
    // whose fields are already emptied.
    void twoFactorArguments()
    {
        auto &state = m_fx->routes->state();
        state.loginAnswer = testsupport::SessionRoutes::LoginAnswer::TwoFactor;
        state.twoFaMethods = {"biometric_face", "otp_email"};
        makeController();
        signIn(state.email, state.password);
        QCOMPARE(m_nav.size(), 1);
        QCOMPARE(m_nav[0].how, QStringLiteral("push"));
        QCOMPARE(m_nav[0].route, QStringLiteral("/two-fa-verify"));
        const QVariantMap args = m_nav[0].arguments.toMap();
        QCOMPARE(args.value("user_id").toInt(), 7);
        QCOMPARE(args.value("methods").toStringList(), (QStringList{"biometric_face", "otp_email"}));
        QCOMPARE(args.value("challenge").toString(), QStringLiteral("chal-1"));
        QVERIFY(m_auth->emailController()->text().isEmpty());
    }

    // The forced change is kept for the user: after a restart the guard still
    // sends every signed-in route to the change, until it succeeds.
    void forcedChangeSurvivesRestartUntilChanged()
    {
        auto &state = m_fx->routes->state();
        state.loginAnswer = testsupport::SessionRoutes::LoginAnswer::PasswordChange;
        // The guard below is built without any session, so the session is placed in the shared
        // registry. The registry owns it from here on and the fixture's pointer is null.
        ServiceRegistry::instance().put<JwtApiService>(std::unique_ptr<JwtApiService>(m_fx->session.release()));
        m_fx->session.reset();
        AuthController::Hooks h;
        makeController();
        auto *session = ServiceRegistry::instance().find<JwtApiService>();
        m_auth.reset();
        {
            AuthController::Hooks hooks;
            // The hook from makeController would now return null, as it reads the fixture. This
            // one holds the registry's raw pointer, which stays valid until cleanup clears the
            // registry, after the controller is gone.
            hooks.session = [session]() { return session; };
            hooks.replaceAll = [this](const QString &r, const QVariant &a) { m_nav << Navigation{"all", r, a}; };
            hooks.snackbar = [](const QString &, const QString &, app::WriteOutcome::Tone, int) {};
            m_auth = std::make_unique<AuthController>(hooks);
            m_auth->onInit();
        }
        signIn(state.email, state.password);
        QCOMPARE(m_nav.size(), 1);
        QCOMPARE(m_nav[0].route, QStringLiteral("/change-password"));
        QCOMPARE(m_nav[0].arguments.toMap().value("forced"), QVariant(true));
        QVERIFY(PasswordChangeRequirement::isRequiredForCurrentUser());
        ForcedPasswordChangeGuard guard;
        QCOMPARE(guard.redirect("/home"), std::optional<QString>("/change-password"));
        // The change route itself is let through; redirecting it too would send the user round in
        // circles.
        QCOMPARE(guard.redirect("/change-password"), std::nullopt);

        bool changed = false;
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            changed = co_await m_auth->changePassword(state.password, "N3w-password", "N3w-password");
        }());
        QVERIFY(changed);
        // The same guard object answers differently now, so it checks the requirement on each call
        // and keeps no earlier result.
        QCOMPARE(guard.redirect("/home"), std::nullopt);
    }

    void loginIgnoresSecondTapWhileBusy()
    {
        auto &state = m_fx->routes->state();
        m_fx->routes->slowDown(0);
        // The delayed answer keeps the first request open while the second tap arrives.
        m_fx->backend.on("POST", "/auth/login",
                         testsupport::ScriptedAnswer::json(401, QJsonObject{{"success", false}}).withDelay(200));
        makeController();
        m_auth->emailController()->setText(state.email);
        m_auth->passwordController()->setText(state.password);
        // A QCoro task starts running when it is called, so the first login has marked itself busy
        // before the second call begins. Both tasks are awaited before counting, so a late second
        // request would still be seen.
        auto first = m_auth->submitLogin();
        auto second = m_auth->submitLogin();
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QCOMPARE(m_fx->backend.count("POST", "/auth/login"), 1);
    }

    // The rows sit on the limits: five characters fail and six pass, a one-letter ending fails and
    // "gn" passes. A leading blank is refused, so the validator does not trim the email.
    void validators_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("email");
        QTest::addColumn<QString>("message");
        QTest::newRow("email empty") << "" << true << "Veuillez entrer votre email";
        QTest::newRow("email blank around") << " a@b.gn" << true << "Veuillez entrer un email valide";
        QTest::newRow("email ok") << "a.b@ecole.gn" << true << "";
        QTest::newRow("email short tld") << "a@b.c" << true << "Veuillez entrer un email valide";
        QTest::newRow("password 5") << "12345" << false << "Le mot de passe doit contenir au moins 6 caractères";
        QTest::newRow("password 6") << "123456" << false << "";
    }
    void validators()
    {
        QFETCH(QString, value);
        QFETCH(bool, email);
        QFETCH(QString, message);
        const auto result = email ? AuthController::validateEmail(value) : AuthController::validatePassword(value);
        // A valid value gives nullopt, which becomes an empty string here. That is why the valid
        // rows expect "".
        QCOMPARE(result.value_or(QString()), message);
    }

    // The stored number already begins with the +224 also given to the validator, and must be
    // accepted as it is. With no stored number the prefix alone is too short.
    void phoneNumberNotDoubled()
    {
        makeController();
        m_auth->setFullPhoneNumber("+224622000111");
        QCOMPARE(m_auth->validateRequiredPhone("+224"), std::nullopt);
        m_auth->setFullPhoneNumber(QString());
        QCOMPARE(m_auth->validateRequiredPhone("+224").value_or(QString()), QStringLiteral("Numéro de téléphone trop court"));
    }

    // ---- two-factor -----------------------------------------------------------

    void pasteTable_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("box");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("focus");
        const QStringList empty{"", "", "", "", "", ""};
        // Six or more digits count as a whole code and fill from the first box, wherever they were
        // pasted; blanks are skipped and digits past the sixth dropped. Focus -1 means that no box
        // keeps the focus.
        QTest::newRow("six with blanks") << empty << "1 2 3 4 5 6" << 3 << QStringList{"1", "2", "3", "4", "5", "6"} << -1;
        QTest::newRow("eight into box 3") << empty << "98765432" << 3 << QStringList{"9", "8", "7", "6", "5", "4"} << -1;
        // A shorter paste starts at its own box: 3, 4 and 5 go into boxes 2 to 4, the old 9 after
        // them is cleared, and the focus moves to box 5, the next one to fill.
        QTest::newRow("three into box 2") << QStringList{"1", "2", "", "", "", "9"} << "345" << 2
                                          << QStringList{"1", "2", "3", "4", "5", ""} << 5;
        QTest::newRow("second digit in box 1") << QStringList{"4", "", "", "", "", ""} << "47" << 0
                                               << QStringList{"4", "7", "", "", "", ""} << 2;
        // Only the 5 fits into the last box, so the 8 is dropped and the focus stays there. The
        // gap in box 4 remains.
        QTest::newRow("second digit in box 5") << QStringList{"1", "2", "3", "4", "", "5"} << "58" << 5
                                               << QStringList{"1", "2", "3", "4", "", "5"} << 5;
        QTest::newRow("no digits") << QStringList{"1", "", "", "", "", ""} << "ab" << 0
                                   << QStringList{"1", "", "", "", "", ""} << 0;
    }
    void pasteTable()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, pasted);
        QFETCH(int, box);
        QFETCH(QStringList, after);
        QFETCH(int, focus);
        // Declared before the controller, which holds a pointer to it, so that it is destroyed
        // after the controller.
        ManualTicker ticker;
        TwoFaController::Options o;
        o.arguments = QVariantMap{{"user_id", 7}, {"challenge", QString()}};
        o.ticker = &ticker;
        o.session = [this]() { return m_fx->session.get(); };
        TwoFaController c(o);
        c.onInit();
        for (int i = 0; i < 6; ++i)
            c.otpField(i)->setText(before[i]);
        c.fillOtpFromInput(pasted, box);
        QStringList got;
        for (int i = 0; i < 6; ++i)
            got << c.otpField(i)->text();
        QCOMPARE(got, after);
        QCOMPARE(c.focusedBox(), focus);
    }

    // A code method wins even when the server lists a biometric one first. Biometrics are selected
    // only when nothing else is offered, and an empty list selects nothing.
    void defaultMethod_data()
    {
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<QString>("selected");
        QTest::newRow("otp preferred") << QStringList{"biometric_face", "otp_email"} << "otp_email";
        QTest::newRow("only biometric") << QStringList{"biometric_face"} << "biometric_face";
        QTest::newRow("none") << QStringList{} << "";
    }
    void defaultMethod()
    {
        QFETCH(QStringList, methods);
        QFETCH(QString, selected);
        ManualTicker ticker;
        TwoFaController::Options o;
        o.arguments = QVariantMap{{"methods", methods}, {"challenge", "c"}};
        o.ticker = &ticker;
        TwoFaController c(o);
        c.onInit();
        QCOMPARE(c.selectedMethod(), selected);
    }

    // The countdown starts at 60 with onInit. After 48 ticks it shows 12 and a resend is ignored
    // without a request; 12 more bring it to 0 and open the resend.
    void resendTimingWithManualClock()
    {
        ManualTicker ticker;
        TwoFaController::Options o;
        o.arguments = QVariantMap{{"user_id", 7}, {"challenge", QString()}};
        o.ticker = &ticker;
        o.session = [this]() { return m_fx->session.get(); };
        TwoFaController c(o);
        c.onInit();
        QCOMPARE(c.errorMessage(), QStringLiteral("Session 2FA invalide. Veuillez vous reconnecter."));
        QCOMPARE(c.resendCountdown(), 60);
        for (int i = 0; i < 48; ++i)
            ticker.tickNow();
        QCOMPARE(c.resendCountdown(), 12);
        QCoro::waitFor(c.resendOtp());
        QCOMPARE(m_fx->backend.count("POST", "/auth/resend-2fa"), 0);
        for (int i = 0; i < 12; ++i)
            ticker.tickNow();
        QCOMPARE(c.resendCountdown(), 0);
        // Reaching zero does not stop the ticker yet; the following tick, the 61st, does.
        QVERIFY(ticker.isActive());
        ticker.tickNow();
        QVERIFY(!ticker.isActive());
        c.otpField(0)->setText("4");
        QCoro::waitFor(c.resendOtp());
        const auto sent = m_fx->backend.requestsTo("POST", "/auth/resend-2fa");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].json().toObject().value("method").toString(), QStringLiteral("otp_email"));
        QCOMPARE(sent[0].json().toObject().value("challenge").toString(), QString());
        // A sent request starts a new wait of 60 and empties the boxes, since the digits typed so
        // far belong to the former code.
        QCOMPARE(c.resendCountdown(), 60);
        QVERIFY(c.otpField(0)->text().isEmpty());
    }

    void verifyOutcomes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("mustChange");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("error");
        QTest::newRow("good code") << "482913" << false << "/home" << "";
        QTest::newRow("good code, forced change") << "482913" << true << "/change-password" << "";
        QTest::newRow("wrong code") << "111111" << false << "" << "Code expiré";
    }
    void verifyOutcomes()
    {
        QFETCH(QString, code);
        QFETCH(bool, mustChange);
        QFETCH(QString, route);
        QFETCH(QString, error);
        m_fx->routes->state().twoFaRequiresPasswordChange = mustChange;
        ManualTicker ticker;
        TwoFaController::Options o;
        o.arguments = QVariantMap{{"user_id", 7}, {"methods", QStringList{"otp_sms"}}, {"challenge", "chal-1"}};
        o.ticker = &ticker;
        o.session = [this]() { return m_fx->session.get(); };
        o.replaceAll = [this](const QString &r, const QVariant &a) { m_nav << Navigation{"all", r, a}; };
        TwoFaController c(o);
        c.onInit();
        // The sixth digit starts the verification by itself. That call returns no task to wait
        // for, so the next line runs the event loop until the controller is no longer busy.
        c.fillOtpFromInput(code, 0);
        QTRY_VERIFY(!c.isVerifying());
        QCOMPARE(m_fx->backend.count("POST", "/auth/verify-2fa"), 1);
        QCOMPARE(m_fx->backend.requestsTo("POST", "/auth/verify-2fa")[0].json().toObject().value("method").toString(),
                 QStringLiteral("otp_sms"));
        QCOMPARE(m_nav.isEmpty() ? QString() : m_nav[0].route, route);
        QCOMPARE(c.errorMessage(), error);
        if (!error.isEmpty()) {
            // After a refusal the boxes are emptied and the focus returns to the first, ready for
            // a new code.
            QVERIFY(c.currentOtp().isEmpty());
            QCOMPARE(c.focusedBox(), 0);
        }
    }

    void verifyIgnoresSecondRequestWhileBusy()
    {
        m_fx->backend.on("POST", "/auth/verify-2fa",
                         testsupport::ScriptedAnswer::json(422, QJsonObject{{"success", false}}).withDelay(200));
        ManualTicker ticker;
        TwoFaController::Options o;
        o.arguments = QVariantMap{{"user_id", 7}, {"challenge", "chal-1"}};
        o.ticker = &ticker;
        o.session = [this]() { return m_fx->session.get(); };
        TwoFaController c(o);
        c.onInit();
        c.fillOtpFromInput("123456", 0);
        QVERIFY(c.isVerifying());
        // This call comes while the automatic verification is still waiting for its delayed
        // answer, so it must return without sending. The count at the end shows one request.
        QCoro::waitFor(c.verifyOtp());
        QTRY_VERIFY(!c.isVerifying());
        QCOMPARE(m_fx->backend.count("POST", "/auth/verify-2fa"), 1);
    }

    // The device is asked before the server: without biometrics the user sees the message and no
    // verification request goes out.
    void biometricUnavailable()
    {
        ManualTicker ticker;
        ScriptedDevice device;
        TwoFaController::Options o;
        o.arguments = QVariantMap{{"methods", QStringList{"biometric_face"}}, {"challenge", "chal-1"}};
        o.ticker = &ticker;
        o.device = &device;
        o.session = [this]() { return m_fx->session.get(); };
        TwoFaController c(o);
        c.onInit();
        QCoro::waitFor(c.verifyBiometric());
        QCOMPARE(c.errorMessage(), QStringLiteral("Biométrie indisponible sur cet appareil."));
        QVERIFY(!c.isVerifying());
        QCOMPARE(m_fx->backend.count("POST", "/auth/verify-2fa"), 0);
    }

    // ---- password change and reset ----------------------------------------------

    void changePasswordRefusals_data()
    {
        // An empty error column marks the row that reaches the server. The others are refused
        // locally, with no request. The leading blank in " T#klumi7" does not make it a new
        // password, as it still counts as equal to the temporary one.
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("error");
        QTest::newRow("mismatch") << "abcdefgh" << "abcdefgX" << "Les mots de passe ne correspondent pas";
        QTest::newRow("temporary with blank") << " T#klumi7" << " T#klumi7"
                                              << "Choisissez un mot de passe différent du mot de passe temporaire.";
        QTest::newRow("wrong current") << "abcdefgh" << "abcdefgh" << "";
    }
    void changePasswordRefusals()
    {
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, error);
        makeController(QStringLiteral("T#klumi7"));
        m_fx->signIn();
        m_fx->settle();
        // Starts as true, so the false checked below must come from changePassword itself.
        bool changed = true;
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            changed = co_await m_auth->changePassword("not-the-current", newPassword, confirmation);
        }());
        QVERIFY(!changed);
        if (!error.isEmpty()) {
            QCOMPARE(m_auth->passwordError(), error);
            QCOMPARE(m_fx->backend.count("PUT", "/auth/me/password"), 0);
        } else {
            QVERIFY(!m_auth->passwordError().isEmpty());
            QCOMPARE(m_fx->backend.count("PUT", "/auth/me/password"), 1);
        }
        QVERIFY(!m_auth->isLoading());
    }

    // The server's text is matched by keywords without regard to case, accented letters included.
    // Order matters: "Compte supprimé, introuvable" contains two of them and must report the
    // deletion. Text without a known keyword is shown unchanged.
    void recoveryErrorMapping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("blocked") << "Compte BLOQUÉ" << "Votre compte est désactivé. Vous ne pouvez pas réinitialiser "
                                                        "votre mot de passe. Contactez l'administrateur de votre école.";
        QTest::newRow("not validated") << "Compte pas encore validé" << "Votre compte n'est pas encore validé. Attendez "
                                                                         "la validation par l'administrateur avant de "
                                                                         "réinitialiser votre mot de passe.";
        QTest::newRow("deleted wins over unknown") << "Compte supprimé, introuvable"
                                                   << "Ce compte a été supprimé. Contactez l'administrateur de votre école.";
        QTest::newRow("unknown") << "Utilisateur introuvable" << "Aucun compte n'est associé à cet email.";
        QTest::newRow("other") << "Erreur serveur: panne" << "Erreur serveur: panne";
    }
    void recoveryErrorMapping()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(AuthController::recoveryErrorMessage(text), shown);
    }

    void recoveryRequestAgainstBackend()
    {
        auto &state = m_fx->routes->state();
        // Two accounts share the email, so the first request brings a choice and a second follows
        // with the chosen ids, which makes the two requests counted below.
        state.resetInstances = QJsonArray{QJsonObject{{"instance_id", 12}, {"utilisateur_id", 7}, {"nom", "Horizon"}},
                                          QJsonObject{{"instance_id", 14}, {"utilisateur_id", 9}, {"nom", "Espoir"}}};
        makeController();
        m_choices << QVariantMap{{"instance_id", 14}, {"utilisateur_id", QStringLiteral("9")}};
        run([&]() { return m_auth->requestPasswordReset(state.email); });
        QCOMPARE(m_fx->backend.count("POST", "/auth/forgot-password"), 2);
        QCOMPARE(m_auth->resetInstanceId(), std::optional<qint64>(14));
        QCOMPARE(m_auth->resetUtilisateurId(), std::optional<qint64>(9));
        QCOMPARE(m_nav.size(), 1);
        QCOMPARE(m_nav[0].how, QStringLiteral("top"));
        QCOMPARE(m_nav[0].route, QStringLiteral("/reset-password"));
        const QVariantMap args = m_nav[0].arguments.toMap();
        // The controller keeps the ids as numbers, parsed from "9" where needed, but the route
        // arguments carry both as texts.
        QCOMPARE(args.value("instance_id"), QVariant(QStringLiteral("14")));
        QCOMPARE(args.value("utilisateur_id"), QVariant(QStringLiteral("9")));

        run([&]() { return m_auth->requestPasswordReset(QStringLiteral("nobody@ecole.gn")); });
        QCOMPARE(m_auth->emailError(), QStringLiteral("Aucun compte n'est associé à cet email."));
        QVERIFY(!m_auth->isLoading());
    }

    void resetRulesAndOutcome_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("sent");
        QTest::newRow("seven characters") << "abcdefg" << "731542"
                                          << "Le mot de passe doit contenir au moins 8 caractères" << false;
        // The temporary password has eight characters, so it passes the length rule and only the
        // reuse rule can refuse it. The sent column tells whether a request is expected at all.
        QTest::newRow("temporary") << "T#klumi7" << "731542"
                                   << "Choisissez un mot de passe différent du mot de passe temporaire." << false;
        QTest::newRow("wrong code") << "N3w-password" << "000000" << "Code OTP invalide ou expiré" << true;
        QTest::newRow("accepted") << "N3w-password" << "731542" << "" << true;
    }
    void resetRulesAndOutcome()
    {
        QFETCH(QString, password);
        QFETCH(QString, token);
        QFETCH(QString, error);
        QFETCH(bool, sent);
        makeController(QStringLiteral("T#klumi7"));
        // The password is also given as its confirmation, so the mismatch rule never interferes
        // with these rows.
        run([&]() { return m_auth->resetPasswordWithToken(m_fx->routes->state().email, password, password, token); });
        QCOMPARE(m_auth->passwordError(), error);
        QCOMPARE(m_fx->backend.count("POST", "/auth/reset-password"), sent ? 1 : 0);
        if (sent && error.isEmpty()) {
            QCOMPARE(m_nav.size(), 1);
            QCOMPARE(m_nav[0].route, QStringLiteral("/login"));
        }
    }

    void verifyResetCodeClearsMissingIds()
    {
        makeController();
        m_auth->setResetInstanceId(12);
        bool ok = false;
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            ok = co_await m_auth->verifyResetOtp(m_fx->routes->state().email, "000000");
        }());
        QVERIFY(!ok);
        // Only the end of the message is compared, so a lead-in before the server's text is
        // allowed.
        QVERIFY(m_auth->passwordError().endsWith(QStringLiteral("Code OTP invalide ou expiré")));
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            ok = co_await m_auth->verifyResetOtp(m_fx->routes->state().email, "731542");
        }());
        QVERIFY(ok);
        QCOMPARE(m_auth->resetInstanceId(), std::optional<qint64>(12));
    }

    void countdownExpiry()
    {
        makeController();
        // The view is given no controller, so it is put in the registry for it. m_auth is null
        // afterwards and cleanup frees the controller through the registry.
        ServiceRegistry::instance().put<AuthController>(std::unique_ptr<AuthController>(m_auth.release()));
        ManualTicker ticker;
        ResetPasswordView view(QStringLiteral("awa.diallo@ecole.gn"), &ticker);
        QCOMPARE(view.validityText(), QStringLiteral("Code OTP valable encore 06:00"));
        // Six minutes are 360 ticks: after 359 the view shows 00:01 and still accepts the code,
        // and the next tick expires it and disables both buttons.
        for (int i = 0; i < 359; ++i)
            ticker.tickNow();
        QCOMPARE(view.validityText(), QStringLiteral("Code OTP valable encore 00:01"));
        QVERIFY(!view.isOtpExpired());
        ticker.tickNow();
        QVERIFY(view.isOtpExpired());
        QVERIFY(!view.verifyButton()->isEnabled());
        QVERIFY(!view.submitButton()->isEnabled());
        QCOMPARE(view.validityText(), QStringLiteral("Code OTP expiré. Veuillez renvoyer un nouveau code."));
        QCOMPARE(ResetPasswordView::formatDuration(59), QStringLiteral("00:59"));
    }
};

// Q_OBJECT is used inside a source file, so the moc output has to be included here, below the full
// class definition.
TAVELO_TEST(AuthFlowTest)
#include "auth_flow_test.moc"
