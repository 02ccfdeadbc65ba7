// The account screens at phone, tablet and desktop widths.
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/modules/auth/controllers/auth_controller.h"
#include "app/modules/auth/controllers/second_ticker.h"
#include "app/modules/auth/views/change_password_view.h"
#include "app/modules/auth/views/forgot_password_view.h"
#include "app/modules/auth/views/login_view.h"
#include "app/modules/auth/views/reset_password_view.h"
#include "app/modules/two_fa/controllers/two_fa_controller.h"
#include "app/modules/two_fa/views/two_fa_verify_view.h"
#include "app/services/session/jwt_api_service.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_secure_storage.h"
#include "tests/support/session_routes.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include "app/modules/auth/views/widgets/auth_text_field.h"
#include "app/translations/current_locale.h"
#include "app/widgets/app_form.h"
#include <QStandardPaths>
#include <QTest>

using namespace app;

// Renders the account views at three widths and checks what each shows on opening, then covers two
// sign-in behaviours: validation of an empty phone number and the notice left by a session that
// ended. Every test starts from a new AuthController put in the shared ServiceRegistry, which is
// emptied afterwards. The views are built on the stack inside the tests, so they are gone before
// the registry is cleared. The session test also runs a real JwtApiService against a fake back
// end.
class AuthScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Qt's test mode redirects the standard writable locations, so a run does not touch the
        // user's own files.
        QStandardPaths::setTestModeEnabled(true);
        // The controllers' texts come from the tables; the program starts in French.
        app::CurrentLocale::instance().setLocale(app::AppLocale::frFR());
    }
    // The locale is a process-wide setting, so the French choice is undone here.
    void cleanupTestCase() { app::CurrentLocale::instance().setLocale(std::nullopt); }
    // Qt Test calls this before each test function and each data row, so screens() gets a new
    // controller for each of its three widths.
    void init()
    {
        auto *c = ServiceRegistry::instance().put<AuthController>(std::make_unique<AuthController>());
        c->onInit();
    }
    void cleanup() { ServiceRegistry::instance().clear(); }

    void screens_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("390") << 390;
        QTest::newRow("800") << 800;
        QTest::newRow("1280") << 1280;
    }
    void screens()
    {
        QFETCH(int, width);
        {
            LoginView v;
            testsupport::renderAtWidth(&v, "login", width);
            // The wide layout starts at 600 inclusive: 390 must be narrow, 800 and 1280 wide.
            QCOMPARE(v.isWideLayout(), width >= 600);
            QVERIFY(v.findChild<QWidget *>("auth_brand_panel")->isVisible() == (width >= 600));
        }
        {
            ForgotPasswordView v;
            testsupport::renderAtWidth(&v, "forgot_password", width);
        }
        {
            // Declared before the view that takes its address: locals are destroyed in reverse
            // order, so the ticker outlives the view.
            ManualTicker ticker;
            ResetPasswordView v(QStringLiteral("awa.diallo@ecole.gn"), &ticker);
            testsupport::renderAtWidth(&v, "reset_password", width);
            QVERIFY(!v.newPasswordField()->isVisible());
        }
        {
            ChangePasswordView v;
            testsupport::renderAtWidth(&v, "change_password", width);
            QVERIFY(!v.isForced());
            QVERIFY(v.findChild<QWidget *>("change_password_back"));
        }
        {
            ManualTicker ticker;
            TwoFaController::Options o;
            o.arguments = QVariantMap{{"user_id", 7}, {"methods", QStringList{"otp_sms", "biometric_face", "custom"}},
                                      {"challenge", "c"}};
            o.ticker = &ticker;
            TwoFaController c(o);
            TwoFaVerifyView v(&c);
            testsupport::renderAtWidth(&v, "two_fa_verify", width);
            // A method name such as "custom" must still get its own chip.
            QVERIFY(v.findChild<QWidget *>("two_fa_chip_custom"));
            QVERIFY(!v.resendButton()->isEnabled());
        }
    }

    // An empty phone field tests the dial code alone: too short.
    void emptyPhoneIsTooShort()
    {
        auto *c = ServiceRegistry::instance().find<AuthController>();
        // One toggle is enough because init() supplies a new controller; it comes before the view
        // is built, so the form opens on the phone field.
        c->toggleLoginMethod();
        LoginView v;
        QVERIFY(!v.form()->validate());
        QCOMPARE(v.findChild<QLabel *>("login_phone_field_error")->text(), QStringLiteral("Numéro de téléphone trop court"));
    }

    // The heartbeat meets a blocked account: the sign-in page says why, and
    // the words go with the next sign-in.
    void signInPageSaysWhyTheSessionEnded()
    {
        testsupport::FakeBackend backend;
        // The back end must be listening before its base URL is read into the options below.
        QVERIFY(backend.start());
        testsupport::SessionRoutes routes(backend);
        testsupport::FakeSecureStorage storage;
        JwtApiService::Options options;
        options.baseUrl = backend.apiBaseUrl();
        options.observeLifecycle = false;
        QStringList navigations;
        // Records the route instead of changing screen, so the redirect can be compared later.
        options.navigateReplacingAll = [&navigations](const QString &route) { navigations << route; };
        auto *session = ServiceRegistry::instance().put<JwtApiService>(std::make_unique<JwtApiService>(options));
        QCoro::waitFor(session->onInit());
        LoginCredentials credentials;
        credentials.email = routes.state().email;
        credentials.password = routes.state().password;
        QVERIFY(QCoro::waitFor(session->login(credentials)).value("success").toBool());
        // Lets any heartbeat begun by the login finish first; otherwise the explicit one below
        // could overlap with a request sent before the account was blocked.
        QTRY_VERIFY(!session->refresher().isHeartbeatInFlight());

        routes.state().blockedCode = QStringLiteral("account_disabled");
        QCoro::waitFor(session->sendHeartbeat());
        QVERIFY(!session->isLoggedIn());
        // The whole list is compared, so a navigation during login or a repeated redirect would
        // fail too.
        QCOMPARE(navigations, QStringList{"/login"});

        // Built only after the session has ended, so the notice must come from a reason kept until
        // then, not from a signal the view caught.
        LoginView v;
        v.show();
        auto *notice = v.findChild<QLabel *>("login_session_notice");
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("Compte bloqué"));

        routes.state().blockedCode.clear();
        QVERIFY(QCoro::waitFor(session->login(credentials)).value("success").toBool());
        // The same view is still open, so it must react to the new sign-in by itself.
        QVERIFY(!notice->isVisible());
        QVERIFY(QCoro::waitFor(session->logout()));
    }
};

TAVELO_TEST(AuthScreensTest)
#include "auth_screens_test.moc"
