// Phone-code sign-in: the countdown with a driven ticker, the code check
// with and without the demonstration code, the resend, and the screen.
#include "tests/support/render_at_widths.h"
#include "tests/support/fake_secure_storage.h"
#include "tests/support/test_registry.h"

#include "app/core/constants/responsive_layout.h"
#include "app/core/service_registry.h"
#include "app/modules/auth/controllers/second_ticker.h"
#include "app/modules/otp/controllers/otp_controller.h"
#include "app/modules/otp/views/otp_view.h"
#include "app/services/auth_service.h"
#include "app/services/session/secure_storage.h"
#include "app/translations/current_locale.h"
#include "app/widgets/custom_button.h"
#include "app/widgets/text_controller.h"

#include <QCoroTask>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace app;
using namespace testsupport;

// Checks phone-code sign-in from the controller up to its widgets, with time moved by hand. make()
// wires an AuthService into an OtpController whose route changes and messages land in the member
// lists, and the slots assert on those lists instead of on real navigation. init() has to run
// before make(), because the service is given the storage as a bare pointer, and cleanup() takes
// the objects down in the opposite order. One tickNow() on the shared ticker stands for one second
// of the resend countdown.
class OtpTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeSecureStorage> m_store;
    // Must outlive m_auth, which is given a bare pointer to it. It is built after m_store and
    // released before it.
    std::unique_ptr<SecureStorage> m_secure;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<OtpController> m_c;
    // Not owned here: make() gives it to the controller as a child, so it dies with m_c and is
    // only valid between make() and cleanup().
    ManualTicker *m_ticker = nullptr;
    QStringList m_snacks;
    QStringList m_pushed;
    QStringList m_replaced;
    // Read at the moment the service asks for the current route, so a test may change it after
    // make().
    QString m_route;

    // Builds a fresh service and controller for one test. Without args the controller gets an
    // invalid QVariant, which is the case of a screen opened with no phone number.
    void make(std::optional<QString> demo, std::optional<QVariant> args)
    {
        AuthService::Options ao;
        ao.storage = m_secure.get();
        ao.demoCode = demo.value_or(QString());
        ao.push = [this](const QString &route, const QVariant &) { m_pushed << route; };
        ao.currentRoute = [this]() { return m_route; };
        m_auth = std::make_unique<AuthService>(ao);
        m_ticker = new ManualTicker;
        OtpController::Options o;
        o.arguments = args.value_or(QVariant());
        o.auth = [this]() { return m_auth.get(); };
        o.ticker = m_ticker;
        o.replaceAll = [this](const QString &r) { m_replaced << r; };
        // Title and message are joined with a bar so that one string comparison covers both. The
        // tone is dropped, so these tests do not check it.
        o.snackbar = [this](const QString &title, const QString &message, app::WriteOutcome::Tone) {
            m_snacks << title + QLatin1Char('|') + message;
        };
        m_c = std::make_unique<OtpController>(o);
        // Hands ownership to the controller, whose destruction then deletes the ticker.
        m_ticker->setParent(m_c.get());
        // Comes last because it starts the countdown, which needs the ticker in place.
        m_c->onInit();
    }

    // The route arguments as the controller expects them, with the number under the phoneNumber
    // key.
    static QVariantMap phone() { return {{QStringLiteral("phoneNumber"), QStringLiteral("+224622000111")}}; }

    // Removes the saved profile. It runs both before and after each test, so neither an
    // interrupted run nor a finished test leaves a signed-in user behind.
    static void clearPrefs()
    {
        QSettings s;
        for (const QString &k : AuthService::profileKeys())
            s.remove(k);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The controllers' texts come from the tables; the program starts in French.
        app::CurrentLocale::instance().setLocale(app::AppLocale::frFR());
    }
    // Takes the fixed French back, so that it is not left set for tests that run later in the same
    // process.
    void cleanupTestCase() { app::CurrentLocale::instance().setLocale(std::nullopt); }
    void init()
    {
        clearPrefs();
        m_store = std::make_unique<FakeSecureStorage>();
        m_secure = std::make_unique<SecureStorage>();
        // Pretends the code screen is already open, which is why a resend has no screen to push.
        m_route = QStringLiteral("/otp");
    }
    void cleanup()
    {
        // Users go before what they use: the controller reaches m_auth through a hook, and m_auth
        // holds a bare pointer to m_secure.
        m_c.reset();
        m_auth.reset();
        m_secure.reset();
        m_store.reset();
        ServiceRegistry::instance().clear();
        m_snacks.clear();
        m_pushed.clear();
        m_replaced.clear();
        clearPrefs();
    }

    // Minutes and seconds are both padded to two digits: 125 is 2 * 60 + 5 and gives 02:05.
    void formatTime_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 60 << "01:00";
        QTest::newRow("last") << 1 << "00:01";
        QTest::newRow("zero") << 0 << "00:00";
        QTest::newRow("minutes") << 125 << "02:05";
    }
    void formatTime()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(OtpView::formatTime(seconds), text);
    }

    // Reaching zero and stopping are two separate ticks. The 60th brings the count to 0 with the
    // timer still running, and the 61st finds 0 and stops it.
    void countdownRunsDownThenStops()
    {
        make(std::nullopt, QVariant(phone()));
        QCOMPARE(m_c->resendCountdown(), 60);
        QVERIFY(m_c->isResendTimerRunning());
        // 60 - 59 leaves one second.
        for (int i = 0; i < 59; ++i)
            m_ticker->tickNow();
        QCOMPARE(OtpView::formatTime(m_c->resendCountdown()), QStringLiteral("00:01"));
        m_ticker->tickNow();
        QCOMPARE(m_c->resendCountdown(), 0);
        QVERIFY(m_c->isResendTimerRunning());
        // The count must stay at 0 here and not go negative.
        m_ticker->tickNow();
        QCOMPARE(m_c->resendCountdown(), 0);
        QVERIFY(!m_c->isResendTimerRunning());
    }

    // The length is judged before the content: five or seven digits taken from the right code get
    // the incomplete message, not the invalid one. The seven-digit row also shows that extra
    // digits are not cut off.
    void codeCheck_data()
    {
        QTest::addColumn<QString>("demo");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("too short") << "424242" << "42424" << "Code incomplet|Veuillez saisir le code complet à 6 chiffres"
                                   << false;
        QTest::newRow("too long") << "424242" << "4242421" << "Code incomplet|Veuillez saisir le code complet à 6 chiffres"
                                  << false;
        QTest::newRow("demonstration off") << "" << "123456" << "Erreur|Code OTP invalide" << false;
        QTest::newRow("wrong code") << "424242" << "123456" << "Erreur|Code OTP invalide" << false;
        QTest::newRow("demonstration code") << "424242" << "424242" << "Succès|Code OTP validé avec succès" << true;
    }
    void codeCheck()
    {
        QFETCH(QString, demo);
        QFETCH(QString, code);
        QFETCH(QString, snack);
        QFETCH(bool, signedIn);
        make(demo, QVariant(phone()));
        m_c->otpController()->setText(code);
        QCoro::waitFor(m_c->validateOtp());
        // Compares the whole list, so a second message would fail as well.
        QCOMPARE(m_snacks, QStringList{snack});
        QVERIFY(!m_c->isVerifying());
        QCOMPARE(bool(m_auth->currentUser()), signedIn);
        // No session service runs here: the home route is "/home".
        QCOMPARE(m_replaced, signedIn ? QStringList{"/home"} : QStringList{});
        // A rejected code stays in the field for correction. After success the user carries a
        // general first name, since the code alone does not supply one.
        if (!signedIn)
            QCOMPARE(m_c->otpController()->text(), code);
        else
            QCOMPARE(m_auth->currentUser()->prenom, QStringLiteral("Utilisateur"));
    }

    void resendRestartsTheCountdownWithoutASecondScreen()
    {
        make(QStringLiteral("424242"), QVariant(phone()));
        // 60 ticks to reach zero and one more to stop the timer, so the restart below begins from
        // a stopped state.
        for (int i = 0; i < 61; ++i)
            m_ticker->tickNow();
        QVERIFY(!m_c->isResendTimerRunning());
        QCoro::waitFor(m_c->resendOtp());
        QCOMPARE(m_c->resendCountdown(), 60);
        QVERIFY(m_c->isResendTimerRunning());
        // The current route is already /otp, so asking for a new code must not stack a second code
        // screen.
        QVERIFY(m_pushed.isEmpty());
        QCOMPARE(m_snacks.size(), 1);
        // Nothing is sent to the telephone, and the message does not say so.
        QVERIFY(!m_snacks.first().contains(QStringLiteral("a été envoyé")));
    }

    // With no number to send to, the resend reports the error and goes no further.
    void resendWithoutANumber()
    {
        make(QStringLiteral("424242"), std::nullopt);
        QVERIFY(!m_c->phoneNumber());
        QCoro::waitFor(m_c->resendOtp());
        QCOMPARE(m_snacks, QStringList{"Erreur|Numéro de téléphone non disponible"});
        QVERIFY(m_pushed.isEmpty());
    }

    // The second column also selects the demonstration code: 390 runs with the code and no number,
    // the two wider rows with a number and no code.
    void screenAtThreeWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("withNumber");
        QTest::newRow("390") << 390 << false;
        QTest::newRow("800") << 800 << true;
        QTest::newRow("1280") << 1280 << true;
    }
    void screenAtThreeWidths()
    {
        QFETCH(int, width);
        QFETCH(bool, withNumber);
        make(withNumber ? std::optional<QString>() : std::optional<QString>(QStringLiteral("424242")),
             withNumber ? std::optional<QVariant>(QVariant(phone())) : std::nullopt);
        OtpView view(m_c.get());
        view.resize(width, 1000);
        view.show();
        // The layout child is read only after the window is on screen and has its final width.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWidget *shown = view.current();
        QVERIFY(shown);
        const auto *number = shown->findChild<QLabel *>("otp_phone");
        QCOMPARE(number->text(), withNumber ? QStringLiteral("+224622000111") : QStringLiteral("votre numéro de téléphone"));
        const auto *note = shown->findChild<QLabel *>("otp_note");
        // The note must not claim that a code was sent.
        QVERIFY(!note->text().contains(QStringLiteral("envoyé un code")));
        QCOMPARE(shown->findChild<QLabel *>("otp_countdown")->text(), QStringLiteral("Renvoyer le code dans 01:00"));
        QVERIFY(!shown->findChild<QWidget *>("otp_resend_box")->isVisible());
        // Wide starts at 1000 and narrow ends below 600. At 800 neither check applies, so the
        // layout chosen there is left open.
        if (width >= 1000)
            QCOMPARE(view.layoutSwitch()->currentChild(), view.layoutSwitch()->wide());
        else if (width < 600)
            QCOMPARE(view.layoutSwitch()->currentChild(), view.layoutSwitch()->narrow());
        testsupport::saveShot(&view, QStringLiteral("otp_%1").arg(width));
        // 60 ticks bring the count to exactly 0. The resend box has to appear then, without
        // waiting for the tick that stops the timer.
        for (int i = 0; i < 60; ++i)
            m_ticker->tickNow();
        QVERIFY(shown->findChild<QWidget *>("otp_resend_box")->isVisible());
        auto *resend = shown->findChild<QPushButton *>("otp_resend");
        resend->click();
        // With a number the click restarts the count at 60; without one it stays at 0 and the
        // error is the last message. It is retried because the click does not wait for the resend
        // to finish.
        QTRY_COMPARE(m_c->resendCountdown(), withNumber ? 60 : 0);
        if (!withNumber)
            QCOMPARE(m_snacks.last(), QStringLiteral("Erreur|Numéro de téléphone non disponible"));
    }

    // Only the telephone setting is written, so the dialog shows the number for one contact and a
    // dash for the missing email.
    void helpDialogListsTheSupportContacts()
    {
        QSettings().setValue(OtpView::supportPhoneSetting(), QStringLiteral("+224 620 00 00 00"));
        make(std::nullopt, QVariant(phone()));
        OtpView view(m_c.get());
        // The caller owns the dialog. Being declared after the view, it is deleted first.
        std::unique_ptr<QWidget> dialog(view.makeHelpDialog());
        QStringList lines;
        for (const QLabel *l : dialog->findChildren<QLabel *>())
            lines << l->text();
        QVERIFY(lines.contains(QStringLiteral("Téléphone : +224 620 00 00 00")));
        QVERIFY(lines.contains(QStringLiteral("Email : —")));
        QVERIFY(dialog->findChild<QPushButton *>("otp_help_close"));
        // The setting is kept outside the fixture, and clearPrefs() covers only the profile keys,
        // so it is removed here.
        QSettings().remove(OtpView::supportPhoneSetting());
    }
};

TAVELO_TEST(OtpTest)
#include "otp_test.moc"
