// The school request: its client against the fake back end, the controller's
// send and the screen at three widths.
#include "tests/support/render_at_widths.h"
#include "tests/support/fake_backend.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/modules/auth/controllers/auth_controller.h"
#include "app/modules/auth/views/register_view.h"
#include "app/modules/auth/views/widgets/auth_text_field.h"
#include "app/widgets/phone_number_field.h"
#include "app/services/demande_ecole_api_service.h"
#include "app/translations/current_locale.h"
#include "app/widgets/app_form.h"
#include "app/widgets/text_controller.h"

#include <QCoroTask>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace app;
using namespace testsupport;

// Drives the school request at three levels: the client alone, the client behind the controller
// and the register view, and the view's layout by width. Each test gets its own back end and
// client from init(), and scripts an answer before it sends anything. Tests that use the view call
// makeController() first, then write into the controller's text fields and await the view's
// submit(). What happened is read from the requests the back end recorded and from the routes and
// snackbars the hooks collected.
class SchoolRequestTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<DemandeEcoleApiService> m_client;
    // Not owned: the registry holds the controller. The pointer is good from makeController()
    // until cleanup() clears the registry, so a test must not use it without calling
    // makeController() itself.
    AuthController *m_auth = nullptr;
    QStringList m_routes;
    QStringList m_snacks;

    void makeController()
    {
        AuthController::Hooks hooks;
        // The client is looked up at call time through this, so m_client has to outlive the
        // controller; cleanup() keeps that order.
        hooks.schoolRequests = [this]() { return m_client.get(); };
        hooks.replaceAll = [this](const QString &r, const QVariant &) { m_routes << r; };
        // The hook receives the message before the title, but the record puts the title first and
        // leaves the tone out. A refusal is kept as "Erreur|Email pris|3000", the last part being
        // the duration in milliseconds.
        hooks.snackbar = [this](const QString &m, const QString &t, app::WriteOutcome::Tone, int ms) {
            m_snacks << QStringLiteral("%1|%2|%3").arg(t, m).arg(ms);
        };
        m_auth = ServiceRegistry::instance().put<AuthController>(std::make_unique<AuthController>(hooks));
        m_auth->onInit();
    }

    // Sets values that pass validation. They go into the controller's text controllers, not into
    // the view's widgets, so a test can call this and then overwrite the one field it wants to be
    // wrong.
    void fill(RegisterView &v)
    {
        Q_UNUSED(v)
        m_auth->schoolNameController()->setText(QStringLiteral("Collège Les Palmiers"));
        m_auth->nameController()->setText(QStringLiteral("Awa Diallo"));
        m_auth->emailController()->setText(QStringLiteral("awa@palmiers.gn"));
        m_auth->phoneController()->setText(QStringLiteral("622000111"));
        // The full number is set apart from the text in the phone field. It is this value, with
        // its prefix, that submitOutcome() expects in the request.
        m_auth->setFullPhoneNumber(QStringLiteral("+224622000111"));
        m_auth->studentsController()->setText(QStringLiteral("  250 "));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Points QStandardPaths at test locations, so that a run does not touch the user's own
        // data and settings.
        QStandardPaths::setTestModeEnabled(true);
        // The controllers' texts come from the tables; the program starts in French.
        app::CurrentLocale::instance().setLocale(app::AppLocale::frFR());
    }
    // The locale belongs to a shared instance that outlives this class, so the choice made in
    // initTestCase() is undone here.
    void cleanupTestCase() { app::CurrentLocale::instance().setLocale(std::nullopt); }
    void init()
    {
        // A new back end for each test, and each data row, means that request counts start at zero
        // and no scripted answer carries over. It must be started before the client is built from
        // its base URL; if the start fails, Qt Test skips the test function.
        m_backend = std::make_unique<FakeBackend>();
        QVERIFY(m_backend->start());
        m_client = std::make_unique<DemandeEcoleApiService>(m_backend->apiBaseUrl());
        m_routes.clear();
        m_snacks.clear();
    }
    void cleanup()
    {
        // The controller goes first, because its hooks still reach m_client; the back end goes
        // last, after the client that talks to it.
        ServiceRegistry::instance().clear();
        m_client.reset();
        m_backend.reset();
    }

    void bodyLeavesOutEmptyOptionalFields()
    {
        m_backend->on("POST", "/demandes-ecole/app", ScriptedAnswer::json(201, QJsonObject{{"success", true}}));
        const QVariantMap r = QCoro::waitFor(m_client->submitSchoolRequest(
            " ", " Awa ", "a@b.gn ", "", "+224622000111", "", " École ", "  250 "));
        QCOMPARE(r.value("success"), QVariant(true));
        const RecordedRequest sent = m_backend->requestsTo("POST", "/demandes-ecole/app").first();
        const QJsonObject body = sent.json().toObject();
        // QJsonObject returns its keys sorted, hence the alphabetical list. The first argument, a
        // single space, is gone just like the two empty ones, so blank counts as empty after
        // trimming. The number of students stays a string, "250".
        QCOMPARE(body.keys(), (QStringList{"email", "name", "phone", "school", "students"}));
        QCOMPARE(body.value("students"), QJsonValue("250"));
        QCOMPARE(body.value("name"), QJsonValue("Awa"));
        QVERIFY(sent.header("authorization").isEmpty());
    }

    // Each row pairs a raw answer with the map the client should make of it. A JSON body decides
    // over the status: 200 with "success": false remains a failure with its own message. A 200
    // that carries HTML is also a failure, with a fixed text, and a 500 without a message gets a
    // general one.
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("hasErrors");
        QTest::newRow("json kept as is") << 200 << QByteArray(R"({"success":false,"message":"Déjà reçue"})")
                                         << QByteArray("application/json") << false << "Déjà reçue" << false;
        QTest::newRow("proxy page") << 200 << QByteArray("<html><body>Portail</body></html>")
                                    << QByteArray("text/html") << false
                                    << "Réponse inattendue du serveur lors de l'envoi de la demande." << false;
        QTest::newRow("422") << 422
                             << QByteArray(R"({"message":"Données invalides","errors":{"email":["Email pris"]}})")
                             << QByteArray("application/json") << false << "Données invalides" << true;
        QTest::newRow("500 without message") << 500 << QByteArray(R"({"success":false})")
                                             << QByteArray("application/json") << false
                                             << "Erreur lors de l'envoi de la demande." << false;
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(bool, hasErrors);
        m_backend->on("POST", "/demandes-ecole/app", ScriptedAnswer::raw(status, body, type));
        const QVariantMap r =
            QCoro::waitFor(m_client->submitSchoolRequest("", "Awa", "a@b.gn", "", "+224622000111", "", "École", ""));
        QCOMPARE(r.value("success").toBool(), success);
        QCOMPARE(r.value("message").toString(), message);
        // When the result has no "errors" entry, toMap() gives an empty map, so the rows without
        // field errors compare false here without a special case.
        QCOMPARE(r.value("errors").toMap().contains("email"), hasErrors);
    }

    void noConnectionIsAFailureWithAText()
    {
        // A separate client aimed at loopback port 1, where normally nothing listens, so the
        // connection is refused at once and the fake back end is not involved.
        DemandeEcoleApiService down(QStringLiteral("http://127.0.0.1:1/api"));
        const QVariantMap r =
            QCoro::waitFor(down.submitSchoolRequest("", "Awa", "a@b.gn", "", "+224622000111", "", "École", ""));
        QCOMPARE(r.value("success"), QVariant(false));
        QVERIFY(!r.value("message").toString().isEmpty());
    }

    // An empty route means that the user stays on the form. Only the accepted row leaves for
    // "/login", and its snackbar lasts 5000 ms against 3000 for the failures.
    void submitOutcome_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("snack");
        QTest::newRow("accepted") << QByteArray(R"({"success":true})") << QByteArray("application/json") << 201
                                  << "/login"
                                  << "Demande envoyée|Votre demande a été enregistrée. Notre équipe BRINDEL va "
                                     "l'examiner.|5000";
        QTest::newRow("proxy page") << QByteArray("<html></html>") << QByteArray("text/html") << 200 << ""
                                    << "Erreur|Réponse inattendue du serveur lors de l'envoi de la demande.|3000";
        QTest::newRow("refused") << QByteArray(R"({"message":"Email pris"})") << QByteArray("application/json")
                                 << 422 << "" << "Erreur|Email pris|3000";
    }
    void submitOutcome()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(int, status);
        QFETCH(QString, route);
        QFETCH(QString, snack);
        m_backend->on("POST", "/demandes-ecole/app", ScriptedAnswer::raw(status, body, type));
        makeController();
        RegisterView v;
        fill(v);
        QCoro::waitFor(v.submit());
        // An empty route is turned into an empty list, since QStringList{""} would hold one
        // element and never equal a list with no navigation.
        QCOMPARE(m_routes, route.isEmpty() ? QStringList() : QStringList{route});
        QCOMPARE(m_snacks, QStringList{snack});
        QVERIFY(!m_auth->isLoading());
        const QJsonObject sent = m_backend->requestsTo("POST", "/demandes-ecole/app").first().json().toObject();
        QCOMPARE(sent.value("phone"), QJsonValue("+224622000111"));
        QCOMPARE(sent.value("email"), QJsonValue("awa@palmiers.gn"));
        QCOMPARE(sent.value("school"), QJsonValue("Collège Les Palmiers"));
        // The typed values stay for the sign-in form.
        QCOMPARE(m_auth->emailController()->text(), QStringLiteral("awa@palmiers.gn"));
    }

    void refusedFieldsSendNothing_data()
    {
        QTest::addColumn<QString>("school");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank school") << "   " << "Awa" << "+224622000111" << "Veuillez entrer le nom de l'établissement";
        QTest::newRow("blank contact") << "École" << "" << "+224622000111" << "Veuillez entrer le nom du contact";
        // Only the full number is short here; fill() has left a complete number in the phone
        // field, so the check must look at the full number.
        QTest::newRow("short phone") << "École" << "Awa" << "+224622" << "Numéro de téléphone trop court";
    }
    void refusedFieldsSendNothing()
    {
        QFETCH(QString, school);
        QFETCH(QString, contact);
        QFETCH(QString, phone);
        QFETCH(QString, error);
        makeController();
        RegisterView v;
        fill(v);
        m_auth->schoolNameController()->setText(school);
        m_auth->nameController()->setText(contact);
        m_auth->setFullPhoneNumber(phone);
        QCoro::waitFor(v.submit());
        QCOMPARE(m_backend->count("POST", "/demandes-ecole/app"), 0);
        const QList<QLabel *> labels = v.findChildren<QLabel *>();
        // Looks for the exact text in any label of the view. It compares text only and does not
        // check that the label is visible.
        const bool shown = std::any_of(labels.begin(), labels.end(), [&](QLabel *l) { return l->text() == error; });
        QVERIFY2(shown, qPrintable(error));
    }

    // A second press while the first request runs sends nothing more.
    void onePendingRequestAtATime()
    {
        // The 300 ms delay keeps the first request unanswered while the checks below run and the
        // second submit() is made.
        m_backend->on("POST", "/demandes-ecole/app",
                      ScriptedAnswer::json(201, QJsonObject{{"success", true}}).withDelay(300));
        makeController();
        RegisterView v;
        fill(v);
        // No event loop runs between this call and the checks, so submit() must set the loading
        // state and disable the button before it first suspends.
        auto first = v.submit();
        QVERIFY(m_auth->isLoading());
        QVERIFY(!v.submitButton()->isEnabled());
        // Calls submit() directly, past the disabled button, so the refusal has to come from the
        // submit path itself. Both tasks are finished before the count is taken, so a late second
        // request would show up.
        QCoro::waitFor(v.submit());
        QCoro::waitFor(std::move(first));
        QCOMPARE(m_backend->count("POST", "/demandes-ecole/app"), 1);
    }

    // 390 lies below the 600 limit and gives the narrow layout; 800 and 1280 lie above it and give
    // the wide one.
    void screen_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("390") << 390;
        QTest::newRow("800") << 800;
        QTest::newRow("1280") << 1280;
    }
    void screen()
    {
        QFETCH(int, width);
        makeController();
        RegisterView v;
        v.resize(width, 844);
        v.show();
        QCoreApplication::processEvents();
        QCOMPARE(v.isWideLayout(), width >= 600);
        // The panel has to exist at every width, as the result of findChild() is used without a
        // null check: the narrow layout hides it and does not remove it. isVisible() can only be
        // true once the view has been shown.
        QVERIFY(v.findChild<QWidget *>("auth_brand_panel")->isVisible() == (width >= 600));
        QCOMPARE(v.submitButton()->text(), QStringLiteral("Envoyer la demande"));
        testsupport::saveShot(&v, QStringLiteral("register_%1").arg(width));
    }
};

TAVELO_TEST(SchoolRequestTest)
#include "school_request_test.moc"
