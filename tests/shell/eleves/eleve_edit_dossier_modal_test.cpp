// The student file dialog: its marks and checks, and its save against the
// real students service, a real database file and the fake back end (a 422
// keeps it open; the list takes the saved file; no right or an id the back
// end cannot know sends nothing); rendered at three widths.
#include "tests/services/eleves/eleves_test_support.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_registry.h"

#include "app/modules/eleves/controllers/eleve_api_controller.h"
#include "app/modules/eleves/controllers/eleve_list_source.h"
#include "app/modules/eleves/dialogs/eleve_edit_dossier_modal.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/date_picker_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace app;
using elevestest::ElevesEnv;
using elevestest::serverEleve;
using testsupport::ScriptedAnswer;

namespace {

// The requests that would change something on the back end.
int dossierPostCount(const testsupport::FakeBackend &backend)
{
    // Every method other than GET counts, so a test expecting 0 also catches a PUT or a DELETE,
    // while reads made in the background do not disturb it.
    int count = 0;
    for (const testsupport::RecordedRequest &request : backend.requests())
        count += request.method != QLatin1String("GET");
    return count;
}

// A student with a blank father, no phone anywhere and no parent account.
Eleve dossierModalStudent(const QVariant &id = 12, const QStringList &missingFields = {})
{
    // The date is stored day first on purpose, so that the tests see it converted on display and
    // on sending. With the default empty missingFields the local rule decides, and it finds two
    // items: the father and the contact phone.
    return Eleve::fromMap({{"id", id},
                           {"nom", "BAH"},
                           {"prenom", "AWA"},
                           {"genre", "Féminin"},
                           {"date_naissance", "05/03/2012"},
                           {"lieu_naissance", "Conakry"},
                           {"mere", "Fatou Camara"},
                           {"photo", "photos/eleve-12.jpg"},
                           {"missing_fields", missingFields}});
}

bool dossierMarked(const EleveEditDossierModal &modal, const QString &key)
{
    // The dialog names each label after its item key and keeps the mark in a dynamic property, so
    // the test needs no access to its private members. A label that is not found reads as
    // unmarked.
    const auto *label = modal.findChild<QLabel *>(QStringLiteral("eleve_dossier_label_") + key);
    return label && label->property("marked").toBool();
}

// Saves and waits for the save to end.
void dossierSaveAndWait(EleveEditDossierModal &modal)
{
    // The spy must exist before save() is called, since a save refused at once can end before the
    // call returns.
    QSignalSpy finished(&modal, &EleveEditDossierModal::saveFinished);
    modal.save();
    // Waiting is only right while a save is running: QSignalSpy::wait looks for a new signal and
    // would sit out its 20 seconds after one already sent.
    if (modal.isSaving())
        QVERIFY(finished.wait(20000));
}

} // namespace

// The dialog is driven through its public calls: fields are set, validate() or save() is called,
// and the outcome is read from its signals, the recorded notices and the requests the fake back
// end received. Tests that save build an ElevesEnv first and the dialog after it, so the dialog is
// destroyed before the service it was given.
class EleveEditDossierModalTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts come from AppTranslations::tr, so the real translation files are
        // loaded from the source tree before any test runs.
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        // French is forced because some expected messages are written out in French, such as the
        // offline notice, and would not match in another language.
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Qt Test calls this after each test and each data row, so services registered by one
    // environment do not carry over to the next.
    void cleanup() { ServiceRegistry::instance().clear(); }

    void marks_data()
    {
        QTest::addColumn<QStringList>("backEnd");
        QTest::addColumn<bool>("completion");
        QTest::addColumn<QStringList>("marked");
        // Local rule: the father and the contact phone only.
        QTest::newRow("local rule") << QStringList{} << true << QStringList{"pere", "contact_telephone"};
        // The father is still blank in this student but is not marked, because the list that was
        // given replaces the local rule.
        QTest::newRow("back end photo only") << QStringList{"photo"} << true << QStringList{"photo"};
        // The same two items are blank as in the first row, yet nothing is marked when the dialog
        // is opened for a plain edit.
        QTest::newRow("outside completion") << QStringList{} << false << QStringList{};
    }
    void marks()
    {
        QFETCH(QStringList, backEnd);
        QFETCH(bool, completion);
        QFETCH(QStringList, marked);
        EleveEditDossierModal modal(dossierModalStudent(12, backEnd), completion);
        // The loop goes over all the keys that can be marked, so an item marked by mistake fails
        // the test as much as one left unmarked.
        for (const QString &key : EleveDossierRules::markedKeys()) {
            QCOMPARE(modal.isMissing(key), marked.contains(key));
            // The photo is checked through isMissing alone and is left out of the label lookup.
            if (key != QLatin1String("photo"))
                QCOMPARE(dossierMarked(modal, key), marked.contains(key));
        }
        QCOMPARE(modal.bannerShown(), completion);
        QCOMPARE(modal.title(), AppTranslations::tr(completion ? "eleve_edit_dossier_title" : "eleve_detail_modifier"));
        if (completion) {
            const auto *banner = modal.findChild<QLabel *>(QStringLiteral("eleve_dossier_banner_text"));
            // The hint gives the number of marked items: 2 under the local rule, 1 when only the
            // photo is listed.
            QCOMPARE(banner->text(), AppTranslations::trParams(QStringLiteral("eleve_edit_dossier_hint"),
                                                               {{"count", QString::number(marked.size())}}));
        }
        // The stored day/month/year date shows; the gender starts on it.
        QCOMPARE(modal.birthDateField()->date(), QDate(2012, 3, 5));
        QCOMPARE(modal.genderBox()->currentText(), QStringLiteral("Féminin"));
    }

    void contactPhoneInDialog_data()
    {
        QTest::addColumn<bool>("completion");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("nine digits with plus and spaces") << true << "+622 11 22 33" << true;
        QTest::newRow("six digits with dashes") << true << "62-11-22" << false;
        QTest::newRow("empty when missing") << true << "" << false;
        QTest::newRow("empty outside completion") << false << "" << true;
        // Five digits are refused even where an empty entry would pass: the phone may be left out,
        // but not half given.
        QTest::newRow("short outside completion") << false << "622 11" << false;
    }
    void contactPhoneInDialog()
    {
        QFETCH(bool, completion);
        QFETCH(QString, entry);
        QFETCH(bool, accepted);
        EleveEditDossierModal modal(dossierModalStudent(), completion);
        // Only the phone is entered and the father stays blank. The accepted rows therefore also
        // show that a marked item does not by itself stop validation; in completion mode the phone
        // is an item that does.
        modal.field("telephone2")->setText(entry);
        QCOMPARE(modal.validate(), accepted);
        // The error is kept per field as translated text, and it is empty once the entry is
        // accepted.
        QCOMPARE(modal.fieldError("telephone2"),
                 accepted ? QString() : AppTranslations::tr("eleve_edit_dossier_phone_invalid"));
    }

    // A stored gender that is no choice leaves the box empty: the form
    // asks for one.
    void oddGenderAsksForChoice()
    {
        Eleve eleve = dossierModalStudent();
        eleve.genre = QStringLiteral("F");
        EleveEditDossierModal modal(eleve, false);
        // "F" is not turned into "Féminin", nor is the first choice picked in its place, so a save
        // cannot store a gender that nobody chose.
        QVERIFY(modal.genderBox()->currentText().isEmpty());
        QVERIFY(!modal.validate());
        QCOMPARE(modal.fieldError("genre"), AppTranslations::tr("common_required"));
    }

    // A 422 shows the back end's words and leaves the dialog open with what
    // was entered; the request was the multipart file with the date sent
    // back year first.
    void refusalKeepsDialogOpen()
    {
        ElevesEnv e;
        // The 12 in the path is the id of the opened student. The answer holds both a general
        // message and a field error, so the test can tell which of them is shown.
        e.f.backend.on("POST", "/eleves/12/update",
                       ScriptedAnswer::json(422, QJsonObject{{"success", false},
                                                             {"message", "Le téléphone est déjà utilisé"},
                                                             {"errors", QJsonObject{{"telephone2", QJsonArray{"pris"}}}}}));
        EleveEditDossierModal modal(dossierModalStudent(), true, {}, e.service);
        QSignalSpy closed(&modal, &EleveEditDossierModal::closeRequested);
        // Both items missing under the local rule are filled in. Without the phone, validation
        // would stop the save and no request would go out.
        modal.field("pere")->setText(QStringLiteral("Mamadou Bah"));
        modal.field("telephone2")->setText(QStringLiteral("622 11 22 33"));
        dossierSaveAndWait(modal);

        // No close request was sent and the saving state has ended, so the user can correct the
        // entry and save again.
        QCOMPARE(closed.size(), 0);
        QVERIFY(!modal.isSaving());
        QCOMPARE(modal.field("pere")->text(), QStringLiteral("Mamadou Bah"));
        // The notice takes the general message of the answer, not the "pris" listed under
        // telephone2.
        QCOMPARE(e.f.ui.notices.last().message, QStringLiteral("Le téléphone est déjà utilisé"));
        QCOMPARE(e.f.ui.notices.last().title, AppTranslations::tr("eleve_detail_error"));
        QCOMPARE(int(e.f.ui.notices.last().tone), int(WriteOutcome::Tone::Error));
        const auto requests = e.f.backend.requestsTo("POST", "/eleves/12/update");
        QCOMPARE(requests.size(), 1);
        // The boundary text differs from one request to another, so only the start of the header
        // is compared.
        QVERIFY(requests.first().header("content-type").startsWith("multipart/form-data; boundary="));
        const QByteArray body = requests.first().body;
        // In a multipart body an empty line parts the headers from the value, hence the two line
        // ends. The stored 05/03/2012 must leave as 2012-03-05.
        QVERIFY(body.contains("name=\"date_naissance\"\r\n\r\n2012-03-05"));
        QVERIFY(body.contains("name=\"pere\"\r\n\r\nMamadou Bah"));
        QVERIFY(body.contains("name=\"genre\"\r\n\r\nFéminin"));
        // No new picture was chosen, so the request has no photo part at all, rather than an empty
        // one.
        QVERIFY(!body.contains("name=\"photo\""));
    }

    // Saved from the list: the list row takes the saved file (the back end
    // sent no student, so the opened one with the edit), and the dialog
    // closed with it before the green notice.
    void savedFilePatchesList()
    {
        ElevesEnv e;
        QJsonObject listed = serverEleve(13, "Bah", "Awa");
        // The listed student starts out incomplete, so the check on hasIncompleteDossier at the
        // end can only pass if the row was really changed.
        listed.insert("missing_fields", QJsonArray{"pere"});
        auto &resource = e.f.declare(QStringLiteral("/eleves"), {QStringLiteral("nom")}, {});
        resource.seed({listed});
        // The answer has an empty missing_fields and no student, so the new row has to be built
        // from the opened student and the edit.
        e.f.backend.on("POST", "/eleves/13/update",
                       ScriptedAnswer::json(200, QJsonObject{{"success", true},
                                                             {"message", "Informations élève mises à jour"},
                                                             {"data", QJsonObject{{"missing_fields", QJsonArray{}}}}}));
        auto controller = std::make_unique<EleveApiController>(std::make_shared<EleveListSource>(e.service));
        controller->onInit(1280);
        // The rights arrive after onInit has returned. The wait runs the event loop until the edit
        // right is there, because without it the controller would not open the dialog.
        QTest::qWaitFor([&]() { return controller->canModifierEleve(); }, 20000);
        QCoro::waitFor(controller->loadEleves(true));
        QCOMPARE(controller->eleves().size(), 1);
        bool completionSeen = false;
        EleveApiService *service = e.service;
        // The fake interface calls this handler where the application would show a dialog. It
        // plays the user: it builds the real dialog from the arguments, fills it in, saves, and
        // returns what the dialog closed with.
        e.f.ui.dialogHandler = [&completionSeen, service](QString, QVariant arguments) -> QCoro::Task<QVariant> {
            const QVariantMap map = arguments.toMap();
            completionSeen = map.value("completionMode").toBool();
            // The student travels as a map in the arguments and is rebuilt here, so a field lost
            // in that conversion would show up in the checks below.
            EleveEditDossierModal modal(Eleve::fromMap(map.value("eleve").toMap()), completionSeen, {}, service);
            QVariant result;
            // The value sent with closeRequested is the dialog's answer. It is kept here because
            // the dialog is gone once the handler ends.
            QObject::connect(&modal, &EleveEditDossierModal::closeRequested, &modal,
                             [&result](const QVariant &value) { result = value; });
            // The gender is set outright so that the form is valid whatever the listed student
            // holds.
            modal.genderBox()->setCurrentText(QStringLiteral("Masculin"));
            modal.field("pere")->setText(QStringLiteral("Mamadou"));
            modal.field("telephone2")->setText(QStringLiteral("622 11 22 33"));
            QSignalSpy finished(&modal, &EleveEditDossierModal::saveFinished);
            modal.save();
            // The wait runs the event loop, which the request needs in order to get its answer.
            finished.wait(20000);
            QVariant answer = result;
            co_return answer;
        };
        // The call returns only when the whole chain has ended: dialog, save, change of the row
        // and notice.
        QCoro::waitFor(controller->showCompleterDossier(controller->eleves().first()));
        QVERIFY(completionSeen);
        // The row is read from the controller again, since the student passed to the call was the
        // one from before the save.
        const Eleve shown = controller->eleves().first();
        QCOMPARE(shown.pere, std::optional<QString>("Mamadou"));
        QCOMPARE(shown.telephone2, std::optional<QString>("622 11 22 33"));
        QVERIFY(!shown.hasIncompleteDossier());
        // The answer named no photo, so the row must keep the one it was listed with.
        QCOMPARE(shown.photo, std::optional<QString>(listed.value("photo").toString()));
        QCOMPARE(e.f.ui.notices.last().message, QStringLiteral("Informations élève mises à jour"));
        QCOMPARE(int(e.f.ui.notices.last().tone), int(WriteOutcome::Tone::Success));
    }

    // Offline: "Connexion requise...", the dialog open, nothing asked.
    void offlineSendsNothing()
    {
        ElevesEnv e;
        e.f.goOffline();
        // Completion is off, so the blank phone passes validation and the save gets as far as the
        // connection check.
        EleveEditDossierModal modal(dossierModalStudent(), false, {}, e.service);
        QSignalSpy closed(&modal, &EleveEditDossierModal::closeRequested);
        dossierSaveAndWait(modal);
        QCOMPARE(closed.size(), 0);
        QCOMPARE(e.f.ui.notices.last().message, QStringLiteral("Connexion requise pour mettre à jour l'élève"));
        QCOMPARE(dossierPostCount(e.f.backend), 0);
    }

    void idsThatSendNothing_data()
    {
        QTest::addColumn<QVariant>("id");
        // These are the kinds of id for which serverIdOf gives nothing: a negative number, an
        // empty text and a text that is no whole number.
        QTest::newRow("negative") << QVariant(-7);
        QTest::newRow("empty") << QVariant(QString());
        QTest::newRow("uuid") << QVariant(QStringLiteral("9b2f0c1e-5d7a-4a7e-9a51-2f7f3f1f0c11"));
    }
    void idsThatSendNothing()
    {
        QFETCH(QVariant, id);
        ElevesEnv e;
        // Whatever the environment asked for while starting is dropped, so the count below covers
        // the dialog alone.
        e.f.backend.clearRequests();
        EleveEditDossierModal modal(dossierModalStudent(id), false, {}, e.service);
        dossierSaveAndWait(modal);
        QCOMPARE(e.f.ui.notices.last().message, AppTranslations::tr("eleve_detail_invalid_id"));
        QCOMPARE(dossierPostCount(e.f.backend), 0);
    }

    // Without "modifier_eleve" neither the list's ways nor the dialog
    // itself send a file or a number.
    void withoutRightNothingSent()
    {
        // The user may see students but not edit them. The view right is needed so that the list
        // loads and there is a row to try the actions on.
        ElevesEnv e({}, {QStringLiteral("afficher_eleve")});
        auto &resource = e.f.declare(QStringLiteral("/eleves"), {QStringLiteral("nom")}, {});
        resource.seed({serverEleve(12, "Bah", "Awa")});
        auto controller = std::make_unique<EleveApiController>(std::make_shared<EleveListSource>(e.service));
        controller->onInit(1280);
        // The wait is for the right the user does have. The edit right also reads false before any
        // rights have arrived, so checking it at once would prove nothing.
        QTest::qWaitFor([&]() { return controller->canAfficherEleve(); }, 20000);
        QCoro::waitFor(controller->loadEleves(true));
        QVERIFY(!controller->canModifierEleve());
        e.f.backend.clearRequests();
        const Eleve eleve = controller->eleves().first();

        // Both ways in must stop before asking for a dialog, which is why the record of dialogs
        // has to stay empty.
        QCoro::waitFor(controller->showCompleterDossier(eleve));
        QCoro::waitFor(controller->promptEditMatricule(eleve));
        QVERIFY(e.f.ui.dialogs.isEmpty());
        // This skips the prompt and calls the update directly, so the update has to check the
        // right by itself and answer without success.
        const QVariantMap direct = QCoro::waitFor(controller->updateMatricule(eleve, 12, QStringLiteral("M-12")));
        QVERIFY(!direct.value("success").toBool());
        // The dialog is built without the controller here, which shows that its save checks the
        // right as well.
        EleveEditDossierModal modal(dossierModalStudent(), false, {}, e.service);
        dossierSaveAndWait(modal);
        QCOMPARE(e.f.ui.notices.last().message, AppTranslations::tr("common_no_permission"));
        QCOMPARE(dossierPostCount(e.f.backend), 0);
    }

    // Fields pair up in a wide dialog and stack in a narrow one.
    void renders()
    {
        EleveEditDossierModal modal(dossierModalStudent(), true);
        testsupport::renderAtWidths(&modal, QStringLiteral("eleve_edit_dossier"), 1100, [&modal](int width) {
            const QWidget *prenom = modal.field("prenom");
            const QWidget *nom = modal.field("nom");
            // The two fields may sit in different containers, so their positions are mapped to the
            // dialog before they are compared.
            const int prenomY = prenom->mapTo(&modal, QPoint()).y();
            const int nomY = nom->mapTo(&modal, QPoint()).y();
            // Below 400 pixels the first name stands above the last name; from 400 up both share a
            // row and so have the same height on the page.
            if (width < 400)
                QVERIFY(nomY > prenomY);
            else
                QCOMPARE(nomY, prenomY);
            QVERIFY(testsupport::shown(modal.findChild<QWidget *>(QStringLiteral("eleve_dossier_banner"))));
        });
        // The same student without completion mode still has blank items, but the banner must stay
        // hidden at each width.
        EleveEditDossierModal plain(dossierModalStudent(), false);
        testsupport::renderAtWidths(&plain, QStringLiteral("eleve_edit_dossier_plain"), 1000, [&plain](int) {
            QVERIFY(!testsupport::shown(plain.findChild<QWidget *>(QStringLiteral("eleve_dossier_banner"))));
        });
    }
};

TAVELO_TEST(EleveEditDossierModalTest)
#include "eleve_edit_dossier_modal_test.moc"
