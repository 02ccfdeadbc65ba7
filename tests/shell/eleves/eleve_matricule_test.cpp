// The registration-number dialog over the students list controller, the
// real students service, a real database file and the fake back end: the
// back end's normalised number shows in the list, a refusal or no network
// keeps the dialog open with the text, and ids the back end cannot know
// send nothing.
#include "tests/services/eleves/eleves_test_support.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/modules/eleves/controllers/eleve_api_controller.h"
#include "app/modules/eleves/controllers/eleve_list_source.h"
#include "app/modules/eleves/dialogs/eleve_matricule_dialog.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace app;
using elevestest::ElevesEnv;
using elevestest::serverEleve;
using testsupport::ScriptedAnswer;

namespace {

// The requests that would change something on the back end.
int matriculePostCount(const testsupport::FakeBackend &backend)
{
    // Counts whatever is not a GET, whichever the path, and not just POST requests for the number.
    // A result of 0 therefore shows that nothing was written at all.
    int count = 0;
    for (const testsupport::RecordedRequest &request : backend.requests())
        count += request.method != QLatin1String("GET");
    return count;
}

// Gives a controller whose list already holds students 5 and 6. The resource is declared and
// filled before the controller exists, so that its first load finds them. The tests declare the
// environment before the controller, so it is destroyed after it.
std::unique_ptr<EleveApiController> matriculeListController(ElevesEnv &e)
{
    auto &resource = e.f.declare(QStringLiteral("/eleves"), {QStringLiteral("nom")}, {});
    resource.seed({serverEleve(5, "Bah", "Awa"), serverEleve(6, "Sow", "Binta")});
    auto controller = std::make_unique<EleveApiController>(std::make_shared<EleveListSource>(e.service));
    controller->onInit(1280);
    // The right to view is not taken for granted after onInit(): the event loop runs until it is
    // there, for 20 seconds at most, and the list is loaded after that.
    QTest::qWaitFor([&]() { return controller->canAfficherEleve(); }, 20000);
    QCoro::waitFor(controller->loadEleves(true));
    return controller;
}

// Returns a copy of the student as the list has it now, so a test must call it again after a save
// to see the change. An id not in the list gives nullopt; the tests dereference the result
// directly because 5 and 6 are seeded.
std::optional<Eleve> matriculeStudent(const EleveApiController &controller, const QString &id)
{
    for (const Eleve &eleve : controller.eleves())
        if (eleve.id == id)
            return eleve;
    return std::nullopt;
}

// Answers the controller's dialog with the real dialog: `typed` entered
// as a user types it, then saved; the dialog given back for a look.
struct MatriculeDialogDriver
{
    // The tests fill the first two members by position, so `controller` and `typed` must stay
    // first. The pointer does not own the controller.
    EleveApiController *controller = nullptr;
    QString typed;
    // Kept after the handler has returned, so that a test can still read the field and the saving
    // state of a dialog that stayed open.
    std::shared_ptr<EleveMatriculeDialog> dialog;
    // Set when the dialog asks to close and not set back by the handler. A driver used for two
    // prompts can show that neither closed, but not that the second one did.
    bool closed = false;
    QVariant result;

    std::function<QCoro::Task<QVariant>(QString, QVariant)> handler()
    {
        // The function captures `this`, so the driver must live as long as prompts can still call
        // it. Each call makes a new dialog from the "eleve" and "id" arguments the controller
        // passes.
        return [this](QString, QVariant arguments) -> QCoro::Task<QVariant> {
            const QVariantMap map = arguments.toMap();
            const Eleve eleve = Eleve::fromMap(map.value(QStringLiteral("eleve")).toMap());
            const qint64 id = map.value(QStringLiteral("id")).toLongLong();
            EleveApiController *c = controller;
            dialog = std::make_shared<EleveMatriculeDialog>(eleve, [c, eleve, id](QString number) -> QCoro::Task<QVariantMap> {
                const QVariantMap result = co_await c->updateMatricule(eleve, id, std::move(number));
                co_return result;
            });
            // Clears the answer of an earlier prompt, since one driver may serve several.
            result = QVariant();
            QObject::connect(dialog.get(), &EleveMatriculeDialog::closeRequested, dialog.get(),
                             [this](const QVariant &value) {
                                 closed = true;
                                 result = value;
                             });
            // The field opens with the student's present number, so typing without clearing it
            // would add to that number.
            dialog->field()->clear();
            QTest::keyClicks(dialog->field(), typed);
            // The spy listens before save() starts. wait() then runs the event loop, in which the
            // request and its answer are handled, for 20 seconds at most.
            QSignalSpy finished(dialog.get(), &EleveMatriculeDialog::saveFinished);
            dialog->save();
            finished.wait(20000);
            // Still an invalid QVariant when the dialog has not asked to close, which is how a
            // refusal reaches the controller's prompt.
            QVariant answer = result;
            co_return answer;
        };
    }
};

} // namespace

class EleveMatriculeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The expected notices are compared with translated texts, so the real files are loaded
        // and the language is set to French, whatever the machine uses.
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // The registry is shared by the whole process. Qt Test calls this after each test function and
    // data row, so the services of one environment do not reach the next.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // The number goes trimmed, in capitals; the back end's normalised
    // number replaces the student's in the list, and the green notice
    // comes after the dialog closed.
    void normalisedNumberShowsInList()
    {
        ElevesEnv e;
        auto controller = matriculeListController(e);
        e.f.backend.on("POST", "/eleves/5/matricule",
                       ScriptedAnswer::json(200, QJsonObject{{"success", true},
                                                             {"message", "Matricule mis à jour"},
                                                             {"data", QJsonObject{{"matricule", "GSH-2025-0005"}}}}));
        // The typed, sent and answered numbers all differ: "  gsh-25-5 " is sent as "GSH-25-5" and
        // comes back as "GSH-2025-0005". The checks can thus tell which of the three the list
        // shows.
        MatriculeDialogDriver driver{controller.get(), QStringLiteral("  gsh-25-5 ")};
        e.f.ui.dialogHandler = driver.handler();
        QCoro::waitFor(controller->promptEditMatricule(*matriculeStudent(*controller, "5")));

        QCOMPARE(e.f.ui.dialogs, QStringList{EleveApiController::kMatriculeDialog});
        const auto requests = e.f.backend.requestsTo("POST", "/eleves/5/matricule");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().json().toObject().value("matricule").toString(), QStringLiteral("GSH-25-5"));
        QVERIFY(requests.first().header("content-type").startsWith("application/json"));
        QVERIFY(driver.closed);
        QCOMPARE(matriculeStudent(*controller, "5")->matricule, std::optional<QString>("GSH-2025-0005"));
        // The controller's students and the rows of its model are two views of the list, and both
        // must have the new number. The search goes through all values of a row, so it does not
        // depend on the column's name.
        bool shownInModel = false;
        for (const QVariantMap &r : controller->model()->rows())
            shownInModel = shownInModel || r.values().contains(QVariant(QStringLiteral("GSH-2025-0005")));
        QVERIFY(shownInModel);
        QCOMPARE(e.f.ui.notices.last().title, AppTranslations::tr("eleve_matricule_edit_title"));
        QCOMPARE(e.f.ui.notices.last().message, QStringLiteral("Matricule mis à jour"));
        QCOMPARE(int(e.f.ui.notices.last().tone), int(WriteOutcome::Tone::Success));
    }

    // Accepted without `data`: the number typed shows.
    void acceptedWithoutDataShowsTyped()
    {
        ElevesEnv e;
        auto controller = matriculeListController(e);
        e.f.backend.on("POST", "/eleves/6/matricule", ScriptedAnswer::json(200, QJsonObject{{"success", true}}));
        // Called without the dialog, so the trimming is seen to happen in the controller: " M-06 "
        // comes back and shows as "M-06".
        const QVariantMap result =
            QCoro::waitFor(controller->updateMatricule(*matriculeStudent(*controller, "6"), 6, QStringLiteral(" M-06 ")));
        QVERIFY(result.value("success").toBool());
        QCOMPARE(result.value("matricule").toString(), QStringLiteral("M-06"));
        QCOMPARE(matriculeStudent(*controller, "6")->matricule, std::optional<QString>("M-06"));
    }

    // A refusal (a number in use) and no network both leave the dialog open
    // with the text, the list as it was, and the reason in red.
    void refusalAndOfflineKeepTheDialog()
    {
        ElevesEnv e;
        auto controller = matriculeListController(e);
        const std::optional<QString> before = matriculeStudent(*controller, "5")->matricule;
        e.f.backend.on("POST", "/eleves/5/matricule",
                       ScriptedAnswer::json(422, QJsonObject{{"success", false},
                                                             {"message", "Ce matricule est déjà utilisé"},
                                                             {"errors", QJsonObject{{"matricule", QJsonArray{"pris"}}}}}));
        // One driver serves both attempts. The refusal comes first, with the network on, and must
        // leave `closed` false for the second check to mean something.
        MatriculeDialogDriver driver{controller.get(), QStringLiteral("GSH-0006")};
        e.f.ui.dialogHandler = driver.handler();
        QCoro::waitFor(controller->promptEditMatricule(*matriculeStudent(*controller, "5")));
        QVERIFY(!driver.closed);
        QVERIFY(!driver.dialog->isSaving());
        // The text must survive the refusal, so that the user can correct it instead of typing it
        // again.
        QCOMPARE(driver.dialog->field()->text(), QStringLiteral("GSH-0006"));
        QCOMPARE(e.f.ui.notices.last().message, QStringLiteral("Ce matricule est déjà utilisé"));
        QCOMPARE(int(e.f.ui.notices.last().tone), int(WriteOutcome::Tone::Error));
        QCOMPARE(e.f.ui.noticeDurations.last(), std::chrono::milliseconds(4000));
        QCOMPARE(matriculeStudent(*controller, "5")->matricule, before);

        // The network is cut after the list has loaded. The record is cleared because the refused
        // POST is in it and would otherwise be counted against the attempt made offline.
        e.f.goOffline();
        e.f.backend.clearRequests();
        QCoro::waitFor(controller->promptEditMatricule(*matriculeStudent(*controller, "5")));
        QVERIFY(!driver.closed);
        QCOMPARE(e.f.ui.notices.last().message, QStringLiteral("Connexion requise pour modifier le matricule"));
        QCOMPARE(matriculePostCount(e.f.backend), 0);
        QCOMPARE(matriculeStudent(*controller, "5")->matricule, before);
    }

    // A temporary id, an empty one or a uuid: no dialog, no request.
    void idsThatSendNothing_data()
    {
        // A QVariant column, because the ids are of two kinds: a number and texts.
        QTest::addColumn<QVariant>("id");
        QTest::newRow("negative") << QVariant(-4);
        QTest::newRow("empty") << QVariant(QString());
        QTest::newRow("uuid") << QVariant(QStringLiteral("9b2f0c1e-5d7a-4a7e-9a51-2f7f3f1f0c11"));
    }
    void idsThatSendNothing()
    {
        QFETCH(QVariant, id);
        ElevesEnv e;
        auto controller = matriculeListController(e);
        e.f.backend.clearRequests();
        const Eleve eleve = Eleve::fromMap({{"id", id}, {"nom", "Bah"}, {"matricule", "T-1"}});
        QCoro::waitFor(controller->promptEditMatricule(eleve));
        QVERIFY(e.f.ui.dialogs.isEmpty());
        QCOMPARE(e.f.ui.notices.last().message, AppTranslations::tr("eleve_matricule_edit_invalid_id"));
        QCOMPARE(int(e.f.ui.notices.last().tone), int(WriteOutcome::Tone::Error));
        // The update is also called directly with a negative id, past the prompt. It must refuse
        // by itself, since the check in the prompt does not cover other callers.
        const QVariantMap direct = QCoro::waitFor(controller->updateMatricule(eleve, -4, QStringLiteral("T-2")));
        QVERIFY(!direct.value("success").toBool());
        QCOMPARE(matriculePostCount(e.f.backend), 0);
    }

    // An empty or blank number is refused by the field; nothing is asked.
    void blankNumberRefused()
    {
        // Counts the calls of the save function given to the dialog. If the blank text got
        // through, the count would be 1.
        int calls = 0;
        EleveMatriculeDialog dialog(Eleve::fromMap({{"id", 5}, {"nom", "Bah"}}),
                                    [&calls](QString) -> QCoro::Task<QVariantMap> {
                                        ++calls;
                                        co_return QVariantMap{{"success", true}};
                                    });
        QVERIFY(dialog.field()->text().isEmpty());
        // Three spaces and not an empty text: the field is trimmed before it is judged, so both
        // are refused.
        dialog.field()->setText(QStringLiteral("   "));
        dialog.save();
        QCOMPARE(dialog.fieldError(), AppTranslations::tr("eleve_matricule_edit_required"));
        QCOMPARE(calls, 0);
    }

    void renders()
    {
        EleveMatriculeDialog dialog(Eleve::fromMap({{"id", 5}, {"nom", "Bah"}, {"prenom", "Awa"}, {"matricule", "GSH-0005"}}),
                                    [](QString) -> QCoro::Task<QVariantMap> { co_return QVariantMap{}; });
        // The widths are tried on one dialog, so the number must still be in the field after each
        // change of size. The field has to stay narrower than the width given, and the save button
        // visible, down to the narrowest.
        testsupport::renderAtWidths(&dialog, QStringLiteral("eleve_matricule_dialog"), 320, [&dialog](int width) {
            QCOMPARE(dialog.field()->text(), QStringLiteral("GSH-0005"));
            QVERIFY(dialog.field()->width() < width);
            QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("eleve_matricule_save"))->isVisible());
        });
    }
};

TAVELO_TEST(EleveMatriculeTest)
#include "eleve_matricule_test.moc"
