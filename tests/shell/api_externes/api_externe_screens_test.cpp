// The external accounts screen over a real database file and the fake back
// end: drawn at 390, 800 and 1280 pixels (PNGs saved when TAVELO_SHOTS_DIR
// is set), cards only on a phone; the view key lists and nothing more; the
// form never holds a stored credential; editing one account after another
// never saves over the first; outcomes in their colours.
#include "tests/support/feature_fixture.h"
#include "tests/support/malformed_pages.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/settle.h"
#include "tests/support/table_notices.h"
#include "tests/support/test_registry.h"

#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/api_externes/bindings/api_externe_binding.h"
#include "app/database/daos/api_externe_dao.h"
#include "app/modules/api_externes/controllers/api_externe_controller.h"
#include "app/modules/api_externes/controllers/api_externe_form.h"
#include "app/modules/api_externes/views/api_externe_route_scope.h"
#include "app/modules/api_externes/views/api_externe_view.h"
#include "app/modules/api_externes/widgets/api_externe_form_panel.h"
#include "app/services/api_externes/api_externe_api_service.h"
#include "app/shell/kit/paged_list_model.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/list_screen_header.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/state_view.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::ScriptedAnswer;

namespace {

// Runs the external accounts screen, its controller and its form over a real SQLite file and a
// scripted back end. Each test starts from an ApiScreenWorld holding four stored accounts, scripts
// the answers it needs, then acts through the controller or the view. Results are read in three
// places: the notices given to the fake UI port, the requests the back end recorded, and the rows
// of the table. An answer has to be scripted before the action that asks for it, and the
// asynchronous calls are waited for with QCoro::waitFor or a QTRY macro.
const QStringList kApiScreenAllKeys{QStringLiteral("afficher_api_externe"), QStringLiteral("modifier_configuration")};

// The stored accounts have ids 5 to 8: Djomy, Orange SMS, Paycard and Kulu. Tests pick them by
// these ids, so changing the order of the names changes what they check.
struct ApiScreenWorld {
    explicit ApiScreenWorld(const QStringList &keys = kApiScreenAllKeys, bool withSync = false)
    {
        f.signIn(keys);
        service = f.putService<ApiExterneApiService>();
        // The service has to be ready before a controller uses it, so its start is waited for
        // here.
        QCoro::waitFor(service->onInit());
        // The synchronisation runs only for the tests that ask for it: those that submit, delete
        // or run its step themselves.
        if (withSync)
            f.startSync();
        db = QCoro::waitFor(f.database->database());
        const QString at = QStringLiteral("2025-02-01T08:00:00");
        const QStringList names{"Djomy", "Orange SMS", "Paycard", "Kulu"};
        // The rows go straight into the table and are marked "synced", so they are not writes
        // waiting to be sent. Two differ on purpose: id 6 is of type SMS, and id 7 has no method,
        // which saveWaitsForTheDetails needs for the default.
        for (int i = 0; i < names.size(); ++i)
            db->execute("INSERT INTO api_externes (id, uuid, nom, type, url, method, port_api, timeout, instance_id, "
                        "is_deleted, created_at, updated_at, synced_at, sync_status) VALUES (?, ?, ?, ?, ?, ?, '443', "
                        "'30', ?, 0, ?, ?, ?, 'synced')",
                        {5 + i, QStringLiteral("u-%1").arg(i), names.at(i),
                         i == 1 ? QStringLiteral("SMS") : QStringLiteral("Paiement"),
                         QStringLiteral("https://api.%1.example/v1").arg(i), i == 2 ? QVariant() : QVariant("POST"),
                         FeatureFixture::kInstance, at, at, at});
        // Signing in and starting the service may have made requests; the tests count from zero.
        f.backend.clearRequests();
    }

    // Builds the account from the stored row through the DAO, so the tests hand the controller the
    // record as the table has it at that moment, not as it was inserted.
    ApiExterne account(qint64 id)
    {
        const QVariantMap row = f.row(QStringLiteral("api_externes"), id);
        return ApiExterneDao::fromRow(row);
    }

    FeatureFixture f;
    // Both pointers are borrowed and are not deleted here; db comes from the database held by f
    // and must not be used after it.
    ApiExterneApiService *service = nullptr;
    SqliteConnection *db = nullptr;
};

// Waits until the permissions are known and the list has reached a state other than Idle or
// Loading with no work left. Any final state ends the wait, Error included, and a timeout is not
// reported here, so callers check the state or the rows themselves.
void waitApiList(ApiExterneController &controller)
{
    testsupport::settleUntil(
        [&controller]() {
            const ListState state = controller.state();
            return controller.permissionsLoaded() && state != ListState::Idle && state != ListState::Loading &&
                   !controller.busy();
        },
        testsupport::kSettleMs);
    // A short extra turn of the event loop lets the view take up what the controller has just
    // announced.
    QTest::qWait(30);
}

// The details differ from the stored rows on purpose, with method PUT where the table has POST or
// nothing, so a test can tell which source filled the form. They also carry a token, which must
// not reach the form or the table.
ScriptedAnswer apiDetailAnswer(qint64 id, const QString &nom)
{
    return ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{
                                         {"id", id},
                                         {"nom", nom},
                                         {"url", "https://detail.example/v2"},
                                         {"method", "PUT"},
                                         {"type", "Paiement"},
                                         {"token", "jeton-serveur-ne-doit-pas-paraitre"},
                                         {"has_token", true},
                                         {"instance_id", FeatureFixture::kInstance}}));
}

} // namespace

class ApiExterneScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    void cleanup() { ServiceRegistry::instance().clear(); }

    // A malformed page of the back end: the screen shows the back end's
    // error with its retry, never an empty list nor "offline", and no stored
    // account changes; the retry reads the list once it reads.
    void malformedPageShowsTheError_data()
    {
        // The name differs from the stored "Djomy", so a page that was partly read and saved would
        // show up in the table.
        testsupport::addMalformedPages("{\"id\":5,\"nom\":\"Djomy du serveur\",\"url\":\"https://djomy.example\"}");
    }
    void malformedPageShowsTheError()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        ApiScreenWorld w;
        // The fixed order makes the two readings of the table comparable as whole lists.
        const QString select = QStringLiteral("SELECT * FROM api_externes ORDER BY id");
        const QList<QVariantMap> before = w.db->query(select);
        // The status is 200, so the error can come only from reading the body or its content type.
        w.f.backend.on("GET", "/api-externes", ScriptedAnswer::raw(200, body, contentType));
        ApiExterneController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        ApiExterneView view(controller);
        view.resize(1280, 844);
        view.show();
        QTRY_VERIFY(controller.permissionsLoaded() && controller.state() != ListState::Idle &&
                    controller.state() != ListState::Loading && !controller.busy());
        // The enumeration is compared as int so that a failure prints both values.
        QCOMPARE(int(controller.state()), int(ListState::Error));
        QVERIFY(!controller.offline());
        QVERIFY2(controller.errorMessage().startsWith(QStringLiteral("Réponse du serveur illisible pour")),
                 qPrintable(controller.errorMessage()));
        QCOMPARE(int(view.placeholder()->kind()), int(StateView::Kind::Error));
        QVERIFY(!view.placeholder()->actionButton()->isHidden());
        // Whole rows are compared, so a change to a single column, the synchronisation status
        // included, fails the test.
        QVERIFY(w.db->query(select) == before);

        // Takes the place of the malformed answer on the same path, so the retry meets a readable
        // page.
        w.f.backend.on("GET", "/api-externes",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{QJsonObject{
                                                     {"id", 5}, {"nom", "Djomy"}, {"url", "https://djomy.example"},
                                                     {"instance_id", FeatureFixture::kInstance}}})));
        view.placeholder()->actionButton()->click();
        QTRY_COMPARE(int(controller.state()), int(ListState::Ready));
        // Four accounts were stored but the back end lists one: the screen shows the page it
        // received and not the sum of both.
        QCOMPARE(controller.model()->rowCount(), 1);
    }

    // The screen opened, covered by another route, shown again and left,
    // with runs rewriting its table meanwhile: its list asks the back end
    // when it is shown and shown again, never on its own (its own cache
    // writes once made it ask twenty times a second).
    void leftListAsksNothingMore()
    {
        ApiScreenWorld w(kApiScreenAllKeys, true);
        // Counts each answer, whoever asked for it. The number goes into the names, so each answer
        // differs from the last and really changes the table.
        int served = 0;
        w.f.backend.on("GET", "/api-externes", [&served](const testsupport::RecordedRequest &) {
            ++served;
            QJsonArray rows;
            for (int i = 0; i < 4; ++i)
                rows << QJsonObject{{"id", 5 + i},
                                    {"nom", QStringLiteral("Compte %1 (%2)").arg(i).arg(served)},
                                    {"url", QStringLiteral("https://api.%1.example/v1").arg(i)},
                                    {"instance_id", FeatureFixture::kInstance}};
            return ScriptedAnswer::json(200, Envelope().success(true).data(rows).pagination(1, 30, 4));
        });
        // The synchronisation step reads the same path as the screen, so the requests are told
        // apart by their page size: only those with the controller's own per_page count as the
        // screen's.
        const auto screenAsks = [&w]() {
            int asked = 0;
            for (const testsupport::RecordedRequest &r : w.f.backend.requestsTo("GET", "/api-externes"))
                asked += r.query.queryItemValue(QStringLiteral("per_page")) == QString::number(ApiExterneController::kPageSize);
            return asked;
        };
        QStackedWidget stack;
        stack.resize(1280, 844);
        const auto blank = []() { return new QWidget; };
        // The page takes its controller from the registry, where the route's binding must have put
        // it before this function runs, because the pointer is used without a check.
        RouteDefinition screen{ApiExterneRouteScope::kRoute,
                               []() -> QWidget * {
                                   return new ApiExterneView(
                                       *ServiceRegistry::instance().findOrNull<ApiExterneController>());
                               },
                               []() { return std::make_unique<ApiExterneBinding>(); },
                               {}};
        Router router(&stack, {RouteDefinition{"/accueil", blank, nullptr, {}}, screen, RouteDefinition{"/autre", blank, nullptr, {}}},
                      QStringLiteral("/erreur"), blank);
        // The current router is global, and this one is a local: the previous one is kept to be
        // put back at the end.
        Router *previous = Router::current();
        Router::setCurrent(&router);
        stack.show();
        router.toNamed(QStringLiteral("/accueil"));
        router.toNamed(ApiExterneRouteScope::kRoute);
        // The controller belongs to the route, so a QPointer is used to see it disappear when the
        // screen is left.
        QPointer<ApiExterneController> controller = ServiceRegistry::instance().findOrNull<ApiExterneController>();
        QVERIFY(controller);
        QTRY_VERIFY(controller->state() == ListState::Ready && !controller->busy());
        // Table changes are announced later through the event loop. Counting before they are
        // delivered would miss a reload that the screen's own cache write had set off.
        QVERIFY(testsupport::tableNoticesDelivered(*w.f.database));
        QCOMPARE(screenAsks(), 1);

        // The screen is covered but still alive, and the run below rewrites its table; the count
        // must stay at 1.
        router.toNamed(QStringLiteral("/autre"));
        QVERIFY(QCoro::waitFor(w.f.sync->runStepExclusive(ApiExterneApiService::kStep)));
        QVERIFY(testsupport::tableNoticesDelivered(*w.f.database));
        QCOMPARE(screenAsks(), 1);

        // Coming back to the screen is a reason to ask again, hence exactly one more request.
        router.back();
        QTRY_COMPARE(screenAsks(), 2);
        QTRY_VERIFY(controller && !controller->busy());
        QVERIFY(testsupport::tableNoticesDelivered(*w.f.database));
        QCOMPARE(screenAsks(), 2);

        // This second step back leaves the screen for the home page, which destroys the
        // controller; the run that follows has no list left to wake.
        router.back();
        QTRY_VERIFY(!controller);
        QVERIFY(QCoro::waitFor(w.f.sync->runStepExclusive(ApiExterneApiService::kStep)));
        QVERIFY(testsupport::tableNoticesDelivered(*w.f.database));
        QCOMPARE(screenAsks(), 2);
        // Two requests from the screen and at least one from each of the two runs make four. Fewer
        // would mean that the runs did not read the list, and the counts above would prove little.
        QVERIFY(served >= 4);
        VERIFY_NO_REQUEST_LOOP(w.f.backend);
        Router::setCurrent(previous);
    }

    // A phone shows cards and no switch; wider, the table, or cards when
    // switched; the form dialog at each width too.
    void rendersAtThreeWidths()
    {
        ApiScreenWorld w;
        // The permissions' refresh may reach the back end again: its list
        // answers 503, so the stored rows show either way.
        w.f.backend.on("GET", "/api-externes",
                       ScriptedAnswer::json(503, Envelope().success(false).message(QStringLiteral("Maintenance"))));
        // The list has to come from the table: the four stored rows are what the checks below
        // expect.
        w.f.goOffline();
        for (int width : testsupport::screenWidths()) {
            // A new controller and view for each width, so the switch to cards made in one turn
            // does not carry over to the next.
            ApiExterneController controller(*w.service);
            controller.setUiPort(&w.f.ui);
            ApiExterneView view(controller);
            view.resize(width, 844);
            view.show();
            waitApiList(controller);
            // The message gives the state, the row count and the view permission, since an empty
            // list may come from any of them.
            QVERIFY2(controller.model()->rowCount() == 4,
                     qPrintable(QStringLiteral("state %1, rows %2, view %3")
                                    .arg(int(controller.state()))
                                    .arg(controller.model()->rowCount())
                                    .arg(controller.canView())));
            QVERIFY(controller.canWrite());
            QCOMPARE(view.header()->countLabel()->text(), QStringLiteral("4 API(s)"));
            QCOMPARE(controller.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nom"));
            // Of the three widths only 390 counts as a phone; 800 and 1280 start with the table.
            const bool phone = width <= 600;
            QCOMPARE(view.header()->layoutButton()->isVisible(), !phone);
            QCOMPARE(int(view.list()->mode()), int(phone ? ResponsiveList::Mode::Cards : ResponsiveList::Mode::Table));
            QVERIFY(view.header()->addButton()->isVisible());
            testsupport::renderAtWidth(&view, QStringLiteral("api_externes"), width);
            // On a phone the list shows cards before and after this call; at the other widths it
            // goes from the table to the cards.
            controller.toggleViewMode();
            QTRY_COMPARE(int(view.list()->mode()), int(ResponsiveList::Mode::Cards));
            testsupport::renderAtWidth(&view, QStringLiteral("api_externes_cards"), width);

            // The form has to be filled before the panel is built over it. With no connection the
            // stored row is the source, hence the name "Djomy".
            QVERIFY(controller.editItem(w.account(5)));
            ApiExterneFormPanel panel(controller);
            QCOMPARE(panel.edit(ApiExterneForm::kNom)->text(), QStringLiteral("Djomy"));
            // The panel is drawn at 600 pixels at most, so the 800 and 1280 turns both give 600
            // and the phone gives 390.
            testsupport::renderAtWidth(&panel, QStringLiteral("api_externes_form"), std::min(width, 600), 700);
        }
    }

    // The view key alone lists; every write and the test are refused with
    // the red notice and send nothing.
    void viewKeyOnlyLists()
    {
        ApiScreenWorld w({QStringLiteral("afficher_api_externe")}, true);
        ApiExterneController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        // The list is empty but answers normally, so no error notice from the loading mixes with
        // the refusals counted below.
        w.f.backend.on("GET", "/api-externes", ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray())));
        QCoro::waitFor(controller.refreshOnScreenEnter());
        waitApiList(controller);
        QVERIFY(controller.canView());
        QVERIFY(!controller.canWrite());
        w.f.backend.clearRequests();
        // Only the notices added after this point are examined.
        const qsizetype before = w.f.ui.notices.size();
        const ApiExterne djomy = w.account(5);
        // The five calls are each refused by the controller itself, whatever the view shows or
        // hides, and each gives one notice.
        QVERIFY(!controller.showForm());
        QVERIFY(!controller.editItem(djomy));
        QVERIFY(!QCoro::waitFor(controller.submitForm()));
        QVERIFY(!QCoro::waitFor(controller.deleteItem(djomy)));
        QVERIFY(!QCoro::waitFor(controller.testConnection(djomy)));
        QCOMPARE(w.f.ui.notices.size() - before, 5);
        for (qsizetype i = before; i < w.f.ui.notices.size(); ++i)
            QCOMPARE(w.f.ui.notices.at(i).tone, WriteOutcome::Tone::Error);
        // The permission is checked before the question: the user is not asked to confirm a
        // deletion that would be refused.
        QVERIFY(w.f.ui.confirmations.isEmpty());
        // Reading again is allowed, for instance for the permissions, so the check is on the
        // method and not on the absence of requests.
        for (const auto &request : w.f.backend.requests())
            QCOMPARE(request.method, QStringLiteral("GET"));
        QCOMPARE(w.f.row("api_externes", 5).value("is_deleted").toInt(), 0);
    }

    // Editing B after A: the form is B's at once; a failed load of B's
    // details saves nothing, over A least of all.
    void editingAnotherAccountNeverSavesOverTheFirst()
    {
        ApiScreenWorld w(kApiScreenAllKeys, true);
        ApiExterneController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        w.f.backend.on("GET", "/api-externes/5", apiDetailAnswer(5, QStringLiteral("Djomy (détails)")));
        // B is listed by the back end but not stored here: its details
        // have nothing to fall back on.
        w.f.backend.on("GET", "/api-externes/60",
                       ScriptedAnswer::json(500, Envelope().success(false).message("Erreur")).withDelay(150));
        // Any PUT would be accepted, so a save over the wrong account would succeed here and be
        // caught by the counts below.
        w.f.backend.on("PUT", "/api-externes/{}", ScriptedAnswer::json(200, Envelope().success(true)));
        // A's details arrive and fill its form, credential left out.
        QVERIFY(controller.editItem(w.account(5)));
        ApiExterneForm *form = controller.form();
        // A's details have to be in the form before B is opened; the test is about what remains of
        // A afterwards.
        QTRY_COMPARE(form->details(), ApiExterneForm::Details::Ready);
        // (reading the details stored the back end's copy of A)
        const QVariantMap aBefore = w.f.row("api_externes", 5);
        QCOMPARE(form->value(ApiExterneForm::kNom), QStringLiteral("Djomy (détails)"));
        QCOMPARE(form->value(ApiExterneForm::kMethod), QStringLiteral("PUT"));
        QVERIFY(form->value(ApiExterneForm::kToken).isEmpty());
        // The form knows that a credential exists without holding its value, so the field can stay
        // empty and the information is still there.
        QVERIFY(form->editedHasToken());

        // B's list record at once, B's failing details afterwards.
        ApiExterne listed;
        listed.id = QStringLiteral("60");
        listed.nom = QStringLiteral("Orange distant");
        listed.url = QStringLiteral("https://orange.example");
        listed.hasToken = true;
        QVERIFY(controller.editItem(listed));
        // Checked right after editItem, while the details are still delayed: A's name must already
        // have given way to B's.
        QCOMPARE(form->value(ApiExterneForm::kNom), QStringLiteral("Orange distant"));
        QCOMPARE(form->edited()->id, std::optional<QString>(QStringLiteral("60")));
        // The call waits for the details, gets the 500 and gives up: saving the short list record
        // could overwrite fields that were never loaded.
        const bool saved = QCoro::waitFor(controller.submitForm());
        QVERIFY(!saved);
        QCOMPARE(form->details(), ApiExterneForm::Details::Failed);
        QCOMPARE(w.f.backend.count("PUT", "/api-externes/5"), 0);
        QCOMPARE(w.f.backend.count("PUT", "/api-externes/60"), 0);
        QCOMPARE(w.f.backend.count("POST", "/api-externes"), 0);
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Error);
        // A's row is the same in each column as before B was opened.
        QCOMPARE(w.f.row("api_externes", 5), aBefore);
        // A status other than "synced" would mean that a change to A is waiting to be sent later.
        QCOMPARE(aBefore.value("sync_status").toString(), QStringLiteral("synced"));
        QVERIFY(aBefore.value("token").toString().isEmpty());
        QVERIFY(w.f.row("api_externes", 60).isEmpty());
    }

    // Save waits for the details of the account being edited, then saves
    // that account, with what the user typed kept over them.
    void saveWaitsForTheDetails()
    {
        ApiScreenWorld w(kApiScreenAllKeys, true);
        ApiExterneController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        // The delay makes sure the save is asked for before the details arrive.
        w.f.backend.on("GET", "/api-externes/7", apiDetailAnswer(7, QStringLiteral("Paycard v2")).withDelay(200));
        // Sends the received body back with its id, as the back end's copy of the saved account.
        w.f.backend.on("PUT", "/api-externes/7", [](const testsupport::RecordedRequest &r) {
            QJsonObject row = r.json().toObject();
            row.insert("id", 7);
            return ScriptedAnswer::json(200, Envelope().success(true).message("API externe modifiée").data(row));
        });
        QVERIFY(controller.editItem(w.account(7)));
        ApiExterneForm *form = controller.form();
        QCOMPARE(form->value(ApiExterneForm::kMethod), QStringLiteral("GET")); // none stored: GET
        // Typed while the details are still on their way; they carry "Paiement", so the two values
        // compete for the same field.
        form->setValue(ApiExterneForm::kType, QStringLiteral("Carte"));
        QVERIFY(QCoro::waitFor(controller.submitForm()));
        const QJsonObject body = w.f.backend.requestsTo("PUT", "/api-externes/7").last().json().toObject();
        // The name and the method come from the details and replace what the form showed first,
        // "Paycard" and the default GET; the type alone is the user's.
        QCOMPARE(body.value("nom").toString(), QStringLiteral("Paycard v2"));
        QCOMPARE(body.value("type").toString(), QStringLiteral("Carte"));
        QCOMPARE(body.value("method").toString(), QStringLiteral("PUT"));
        // An untouched credential is left out of the body altogether, not sent empty, which could
        // be read as a wish to erase it.
        QVERIFY(!body.contains("token"));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Success);
        // A successful save leaves the form as for a new account, with its default timeout and no
        // edited record that a later save could hit.
        QVERIFY(!form->isEditing());
        QCOMPARE(form->value(ApiExterneForm::kTimeout), QStringLiteral("30"));
    }

    // Outcomes in their colours: a refusal is red, keeps the dialog and its
    // field errors; offline is orange; a failed test is orange "Échec".
    void outcomesInTheirColours()
    {
        ApiScreenWorld w(kApiScreenAllKeys, true);
        ApiExterneController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        // This refusal is for the second attempt; the first is stopped by the form and must not
        // get this far.
        w.f.backend.on("POST", "/api-externes",
                       ScriptedAnswer::json(422, Envelope()
                                                     .success(false)
                                                     .message("Données invalides")
                                                     .errors(QJsonObject{{"url", QJsonArray{"URL déjà utilisée"}}})));
        QVERIFY(controller.showForm());
        ApiExterneForm *form = controller.form();
        form->setValue(ApiExterneForm::kNom, QStringLiteral("Nouvelle"));
        // Not a URL at all, so the form refuses it by itself and no request leaves.
        form->setValue(ApiExterneForm::kUrl, QStringLiteral("pas-une-url"));
        QVERIFY(!QCoro::waitFor(controller.submitForm()));
        QCOMPARE(form->errorOf(ApiExterneForm::kUrl)->key, QStringLiteral("api_externe_url_invalid"));
        QCOMPARE(w.f.backend.count("POST", "/api-externes"), 0);
        // The form accepts this one, so the refusal can come only from the back end, and its own
        // message must end up on the field.
        form->setValue(ApiExterneForm::kUrl, QStringLiteral("ftp://depot.example"));
        QVERIFY(!QCoro::waitFor(controller.submitForm()));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Error);
        // A refused account is not kept for later, so the notice must not speak of a local save.
        QVERIFY(!w.f.ui.notices.last().message.contains(QStringLiteral("localement")));
        QVERIFY(form->errorText(ApiExterneForm::kUrl).contains(QStringLiteral("URL déjà utilisée")));
        QCOMPARE(form->value(ApiExterneForm::kNom), QStringLiteral("Nouvelle"));

        w.f.goOffline();
        form->setValue(ApiExterneForm::kNom, QStringLiteral("Hors ligne"));
        // Offline the save counts as done: the account is stored here, the call returns true, and
        // the orange notice says it will be sent later.
        QVERIFY(QCoro::waitFor(controller.submitForm()));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Warning);
        QCOMPARE(w.f.ui.notices.last().message,
                 QStringLiteral("API externe créée localement (sera synchronisée plus tard)"));

        w.f.goOnline();
        // The request itself succeeds with 200 and the body says the test failed, so the outcome
        // must be read from "success" and not from the status.
        w.f.backend.on("POST", "/api-externes/5/test", ScriptedAnswer::json(200, QJsonObject{{"success", false}}));
        QVERIFY(!QCoro::waitFor(controller.testConnection(w.account(5))));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Warning);
        QCOMPARE(w.f.ui.notices.last().title, QStringLiteral("Échec"));
    }

    // The deletion asks first; "no" sends nothing.
    void deletionAsksFirst()
    {
        ApiScreenWorld w(kApiScreenAllKeys, true);
        ApiExterneController controller(*w.service);
        controller.setUiPort(&w.f.ui);
        // The fake port answers the question in the user's place: first no, then yes.
        w.f.ui.confirmAnswer = false;
        QVERIFY(!QCoro::waitFor(controller.deleteItem(w.account(8))));
        QCOMPARE(w.f.ui.confirmations.size(), 1);
        QCOMPARE(w.f.backend.count("DELETE", "/api-externes/8"), 0);
        w.f.ui.confirmAnswer = true;
        w.f.backend.on("DELETE", "/api-externes/8", ScriptedAnswer::json(200, Envelope().success(true)));
        QVERIFY(QCoro::waitFor(controller.deleteItem(w.account(8))));
        QCOMPARE(w.f.backend.count("DELETE", "/api-externes/8"), 1);
        // The back end has confirmed the deletion, so nothing is left waiting to be sent for this
        // row.
        QCOMPARE(w.f.row("api_externes", 8).value("sync_status").toString(), QStringLiteral("synced"));
    }
};

TAVELO_TEST(ApiExterneScreensTest)
#include "api_externe_screens_test.moc"
