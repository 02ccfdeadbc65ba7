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

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include "app/modules/auth/views/widgets/auth_text_field.h"
#include "app/translations/current_locale.h"
#include "app/widgets/app_form.h"
#include <QStandardPaths>
#include <QTest>

using namespace app;

class AuthScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The controllers' texts come from the tables; the program starts in French.
        app::CurrentLocale::instance().setLocale(app::AppLocale::frFR());
    }
    void cleanupTestCase() { app::CurrentLocale::instance().setLocale(std::nullopt); }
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
            QCOMPARE(v.isWideLayout(), width >= 600);
            QVERIFY(v.findChild<QWidget *>("auth_brand_panel")->isVisible() == (width >= 600));
        }
        {
            ForgotPasswordView v;
            testsupport::renderAtWidth(&v, "forgot_password", width);
        }
        {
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
            QVERIFY(v.findChild<QWidget *>("two_fa_chip_custom"));
            QVERIFY(!v.resendButton()->isEnabled());
        }
    }

    // An empty phone field tests the dial code alone: too short.
    void emptyPhoneIsTooShort()
    {
        auto *c = ServiceRegistry::instance().find<AuthController>();
        c->toggleLoginMethod();
        LoginView v;
        QVERIFY(!v.form()->validate());
        QCOMPARE(v.findChild<QLabel *>("login_phone_field_error")->text(), QStringLiteral("Numéro de téléphone trop court"));
    }
};

TAVELO_TEST(AuthScreensTest)
#include "auth_screens_test.moc"
