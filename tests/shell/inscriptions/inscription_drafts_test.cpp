// Enrolment drafts on the local store and the ways into the form: the
// payload read leniently, one draft per form, drafts per establishment, a
// resume that opens the form on its step with its values (and a collection
// that had succeeded), the id written as text, the deletion's question, the
// edit with fresh details and the reload after a save, and the re-enrolment
// opener the students pages reach through their port.
#include "tests/shell/inscriptions/inscription_list_world.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/database/daos/inscription_draft_dao.h"
#include "app/database/sqlite/sqlite_connection.h"
#include "app/modules/inscriptions/controllers/inscription_form_opener.h"
#include "app/modules/inscriptions/controllers/inscription_reinscription_opener.h"
#include "app/modules/inscriptions/utils/inscription_draft_payload.h"
#include "app/modules/inscriptions/views/inscription_drafts_dialog.h"
#include "app/services/eleves/eleve_inscription_port.h"
#include "app/services/inscriptions/inscription_eleve_port.h"
#include "app/translations/app_translations.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace app;
namespace ilw = inscription_list_world;
using testsupport::ScriptedAnswer;

namespace inscription_drafts_test {

// Counts the rows in the table itself, through the database's own connection, so a test can tell
// what was stored from what the controller lists. The condition goes into the statement as it
// stands and has to be a complete SQL expression; the default 1 = 1 counts every row.
int draftRows(ilw::World &w, const QString &where = QStringLiteral("1 = 1"))
{
    SqliteConnection *db = QCoro::waitFor(w.f.database->database());
    return db->queryValue(QStringLiteral("SELECT COUNT(*) FROM inscription_drafts WHERE %1").arg(where)).toInt();
}

// What the form dialog found in the controller when it opened.
struct FormSeen
{
    // Stays 0 when the form was not opened at all, which keeps the other fields from being read as
    // an empty form.
    int opened = 0;
    // -1 lies outside the steps 0 to 2 that a payload can give, so a form that was not opened
    // cannot pass for one opened on its first step.
    qint64 step = -1;
    QString eleveNom;
    QString parentTelephone;
    QString cycle;
    std::optional<qint64> draftId;
    bool editMode = false;
};

} // namespace inscription_drafts_test

using inscription_drafts_test::FormSeen;

// Each test that needs a store builds its own World, so row counts and recorded dialogs start from
// nothing. The dialogs are not drawn there: the fixture's dialogAnswer or dialogHandler answers in
// their place, and w.f.ui keeps the names, notices and confirmations that the tests compare.
class InscriptionDraftsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void thePayloadIsReadLeniently_data()
    {
        QTest::addColumn<QVariantMap>("payload");
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<qint64>>("fournitures");
        QTest::addColumn<QString>("modalite");
        QTest::addColumn<bool>("hasFrais");
        // One entry of each kind: 3 is taken, "4" is read as a number, and 0 and "quatre" are
        // dropped because neither gives a usable id. What remains is {3, 4}.
        const QVariantList mixed{3, "4", 0, "quatre"};
        QTest::newRow("mixed supplies ids")
            << QVariantMap{{"currentStep", 1}, {"frais", QVariantMap{{"frais_fourniture_ids", mixed}}}} << 1
            << QList<qint64>{3, 4} << "" << true;
        // The step is kept within 0 to 2: 7 comes back as 2, and -3 in the next row as 0.
        QTest::newRow("step 7 is the last") << QVariantMap{{"currentStep", 7}} << 2 << QList<qint64>{} << "" << false;
        QTest::newRow("negative step") << QVariantMap{{"currentStep", -3}} << 0 << QList<qint64>{} << "" << false;
        QTest::newRow("step as text") << QVariantMap{{"currentStep", "2"}} << 2 << QList<qint64>{} << "" << false;
        // The modality is left unset, yet hasFrais is true: it tells that the block was there, not
        // that each of its values was accepted.
        QTest::newRow("unknown modality kept out")
            << QVariantMap{{"frais", QVariantMap{{"modalite_paiement", "semestre"}}}} << 0 << QList<qint64>{} << ""
            << true;
        QTest::newRow("tranches") << QVariantMap{{"frais", QVariantMap{{"modalite_paiement", "tranche"}}}} << 0
                                  << QList<qint64>{} << "tranche" << true;
        // A text where a map is expected counts as no block at all, so hasFrais stays false here,
        // unlike in the unknown modality row.
        QTest::newRow("frais not an object") << QVariantMap{{"frais", "x"}} << 0 << QList<qint64>{} << "" << false;
    }
    void thePayloadIsReadLeniently()
    {
        QFETCH(QVariantMap, payload);
        QFETCH(int, step);
        QFETCH(QList<qint64>, fournitures);
        QFETCH(QString, modalite);
        QFETCH(bool, hasFrais);
        const InscriptionDraftForm form = InscriptionDraftPayload::fromMap(payload);
        QCOMPARE(form.currentStep, step);
        QCOMPARE(form.frais.fraisFournitureIds, fournitures);
        // The table writes an unset modality as an empty text, so value_or brings both cases to
        // one comparison.
        QCOMPARE(form.frais.modalitePaiement.value_or(QString()), modalite);
        QCOMPARE(form.hasFrais, hasFrais);
        // No row carries this flag; it follows from the ids, true as soon as one usable supply id
        // is left. In the mixed row 3 and 4 remain, so it is true.
        QCOMPARE(form.frais.payerFraisFourniture, !fournitures.isEmpty());
        // A block that is missing leaves the reset form's values.
        QCOMPARE(form.eleve.genre, QStringLiteral("Masculin"));
        QCOMPARE(form.frais.payerAvance, QStringLiteral("OUI"));
        QCOMPARE(form.frais.nombreAvanceTranches, 1);
    }

    // The small helpers around a draft: what is enough to save one, what it is called in the list,
    // how its id is read and how its date is shown.
    void labelsIdsAndDates()
    {
        InscriptionDraftForm form;
        // A phone number alone is enough to save a draft but gives it no name, so the label falls
        // back on the text passed by the caller.
        form.parent.telephone = "+224622000000";
        QVERIFY(InscriptionDraftPayload::holdsMinimum(form));
        QCOMPARE(InscriptionDraftPayload::label(form, "Sans titre"), QStringLiteral("Sans titre"));
        form.parent.nom = "BAH";
        QCOMPARE(InscriptionDraftPayload::label(form, "Sans titre"), QStringLiteral("BAH"));
        // The student's name wins over the parent's, which is still set to BAH here, and the
        // blanks around it are trimmed: "  Awa " becomes "Awa".
        form.eleve.prenom = "  Awa ";
        QCOMPARE(InscriptionDraftPayload::label(form, "Sans titre"), QStringLiteral("Awa"));
        QVERIFY(!InscriptionDraftPayload::holdsMinimum(InscriptionDraftForm()));

        QCOMPARE(InscriptionDraftPayload::rowId(QVariant("12")), 12);
        QCOMPARE(InscriptionDraftPayload::rowId(QVariant(12)), 12);
        // 0 stands for no id, whether the value is missing or is a text that is no number, so
        // callers have one value to test.
        QCOMPARE(InscriptionDraftPayload::rowId(QVariant()), 0);
        QCOMPARE(InscriptionDraftPayload::rowId(QVariant("douze")), 0);
        QCOMPARE(InscriptionDraftPayload::formatDate("2024-03-05T10:00:00"), QStringLiteral("05/03/2024"));
        // The day is kept as written. 23:30 at +02:00 is 21:30 UTC, which on a machine at UTC+3
        // would be 00:30 on the 6th if the time were converted to local time.
        QCOMPARE(InscriptionDraftPayload::formatDate("2024-03-05T23:30:00+02:00"), QStringLiteral("05/03/2024"));
        // A text that is no date is shown unchanged rather than hidden; only an empty one becomes
        // the dash.
        QCOMPARE(InscriptionDraftPayload::formatDate("hier"), QStringLiteral("hier"));
        QCOMPARE(InscriptionDraftPayload::formatDate(""), QStringLiteral("-"));
    }

    // The first save inserts a row and leaves its id in editingDraftId; the second finds that id
    // and updates the same row. resetForm drops the id, so the save after it inserts again.
    void aDraftSavedTwiceKeepsOneId()
    {
        ilw::World w;
        w.controller->eleveNomController()->setText("DIALLO");
        QVERIFY(QCoro::waitFor(w.controller->saveInscriptionDraft()));
        const auto id = w.controller->editingDraftId();
        QVERIFY(id);
        const QVariantMap first = w.f.row("inscription_drafts", *id);
        // Longer than one second, so that updated_at differs between the two saves even if the
        // time is stored to the second.
        QTest::qWait(1100);
        w.controller->elevePrenomController()->setText("Awa");
        QVERIFY(QCoro::waitFor(w.controller->saveInscriptionDraft()));
        QCOMPARE(w.controller->editingDraftId(), id);
        QCOMPARE(inscription_drafts_test::draftRows(w), 1);
        const QVariantMap second = w.f.row("inscription_drafts", *id);
        // The label is worked out again on each save: it was made from DIALLO alone and now takes
        // in the first name typed since.
        QCOMPARE(second.value("label").toString(), QStringLiteral("Awa DIALLO"));
        // An update must leave the creation date alone; only updated_at moves.
        QCOMPARE(second.value("created_at"), first.value("created_at"));
        QVERIFY(second.value("updated_at") != first.value("updated_at"));
        QCOMPARE(w.controller->inscriptionDrafts().size(), 1);

        // A new form makes a second draft.
        w.controller->resetForm();
        // Only the phone is filled, which meets the minimum for saving but leaves nothing to name
        // the draft, hence the untitled label expected below.
        w.controller->parentTelephoneController()->setText("+224622000000");
        QVERIFY(QCoro::waitFor(w.controller->saveInscriptionDraft()));
        QVERIFY(w.controller->editingDraftId() != id);
        QCOMPARE(inscription_drafts_test::draftRows(w), 2);
        // The draft just saved is at the head of the list, before the older Awa DIALLO.
        QCOMPARE(w.controller->inscriptionDrafts().first().value("label").toString(),
                 AppTranslations::tr("inscription_draft_untitled"));
    }

    void aDraftNeedsANameAndIsRefusedInEditMode()
    {
        ilw::World w;
        // Nothing is typed yet, so the save is refused for want of a name or phone, and the notice
        // says what is needed.
        QVERIFY(!QCoro::waitFor(w.controller->saveInscriptionDraft()));
        QCOMPARE(w.f.ui.notices.last().message, AppTranslations::tr("inscription_draft_min_info"));
        w.controller->setIsEditMode(true);
        // With a name given, the minimum is met, so the refusal that follows can only come from
        // edit mode.
        w.controller->eleveNomController()->setText("DIALLO");
        QVERIFY(!QCoro::waitFor(w.controller->saveInscriptionDraft()));
        QCOMPARE(w.f.ui.notices.last().message, AppTranslations::tr("inscription_draft_not_in_edit"));
        // Counted after both refusals: neither of them may leave a row behind.
        QCOMPARE(inscription_drafts_test::draftRows(w), 0);
    }

    void draftsOfAnotherEstablishmentAreNotListed()
    {
        ilw::World w;
        SqliteConnection *db = QCoro::waitFor(w.f.database->database());
        // Written with plain SQL because a save through the controller stamps the row with its own
        // establishment. 99 is another one than the fixture's kInstance.
        db->execute("INSERT INTO inscription_drafts (label, payload_json, instance_id, created_at, updated_at) "
                    "VALUES ('Ailleurs', '{}', 99, '2024-01-01T00:00:00', '2024-01-01T00:00:00')");
        w.controller->eleveNomController()->setText("ICI");
        QVERIFY(QCoro::waitFor(w.controller->saveInscriptionDraft()));
        // Both rows are in the table while the controller lists one, which shows that the list is
        // filtered by establishment and that the other draft is not deleted.
        QCOMPARE(inscription_drafts_test::draftRows(w), 2);
        QCOMPARE(w.controller->inscriptionDrafts().size(), 1);
        QCOMPARE(w.controller->inscriptionDrafts().first().value("label").toString(), QStringLiteral("ICI"));
        QCOMPARE(w.f.row("inscription_drafts", *w.controller->editingDraftId()).value("instance_id").toLongLong(),
                 testsupport::FeatureFixture::kInstance);
    }

    // Saves a filled form, empties it, then goes through the drafts dialog as a user would. The
    // form's state is read at the moment its dialog opens, since values set any later would come
    // too late for the screen.
    void resumeOpensTheFormOnTheSavedStepWithItsValues()
    {
        ilw::World w;
        w.controller->eleveNomController()->setText("CAMARA");
        w.controller->parentTelephoneController()->setText("622112233");
        w.controller->setSelectedCycle("Collège");
        w.controller->setCurrentStep(1);
        // Puts the collected state in place directly, so no payment has to be played through the
        // backend for this test.
        w.controller->restoreDjomyCollected("TX-42");
        QVERIFY(QCoro::waitFor(w.controller->saveInscriptionDraft()));
        const qint64 id = *w.controller->editingDraftId();
        // The transaction id travels inside the "frais" block of the payload, under this key; the
        // resume further down depends on it.
        QCOMPARE(w.controller->buildFormDraftPayload().value("frais").toMap().value("djomy_transaction_id").toString(),
                 QStringLiteral("TX-42"));
        // Emptied on purpose: what the form shows afterwards can then only have come from the
        // stored draft.
        w.controller->resetForm();
        QVERIFY(!w.controller->isDjomyCollected());

        FormSeen seen;
        // Taken before the resume, so that the comparison at the end counts only the lookups which
        // the resume itself would cause.
        const int parentLookups = w.f.backend.count("GET", "/inscriptions/search-parent");
        // Plays both dialogs in turn. The drafts dialog answers with the id to resume; any other
        // name is taken for the form, whose content is noted before it closes with false, meaning
        // without a save.
        w.f.ui.dialogHandler = [&](QString name, QVariant) -> QCoro::Task<QVariant> {
            if (name == InscriptionApiController::kDraftsDialog)
                co_return QVariantMap{{"resume", id}};
            ++seen.opened;
            seen.step = w.controller->currentStep();
            seen.eleveNom = w.controller->eleveNomController()->text();
            seen.parentTelephone = w.controller->parentTelephoneController()->text();
            seen.cycle = w.controller->selectedCycle();
            seen.draftId = w.controller->editingDraftId();
            co_return false;
        };
        InscriptionFormOpener opener(*w.controller);
        opener.setProgressShower({});
        QCoro::waitFor(opener.showInscriptionDraftsDialog());
        // Retried rather than compared once, so the event loop can run if the form opens only
        // after the awaited call has returned.
        QTRY_COMPARE(seen.opened, 1);
        // The order matters as much as the names: the list first, then the form, and no third
        // dialog.
        QCOMPARE(w.f.ui.dialogs, (QStringList{InscriptionApiController::kDraftsDialog, InscriptionApiController::kFormDialog}));
        QCOMPARE(seen.step, 1);
        QCOMPARE(seen.eleveNom, QStringLiteral("CAMARA"));
        // Typed as 622112233 and read back with the country code: the nine digits get +224 in
        // front.
        QCOMPARE(seen.parentTelephone, QStringLiteral("+224622112233"));
        QCOMPARE(seen.cycle, QStringLiteral("Collège"));
        QCOMPARE(seen.draftId, std::optional<qint64>(id));
        // The collection that had succeeded comes back with the draft.
        QVERIFY(w.controller->isDjomyCollected());
        QCOMPARE(w.controller->djomyCollectedTransactionId(), std::optional<QString>("TX-42"));
        // Leaves time for a delayed lookup to start. Without this wait the count below would be
        // compared before a late request could show up.
        w.settle(600);
        // Filling the phone started no parent lookup; closing without a
        // save keeps the draft.
        QCOMPARE(w.f.backend.count("GET", "/inscriptions/search-parent"), parentLookups);
        QCOMPARE(inscription_drafts_test::draftRows(w), 1);
    }

    // Checks the text id twice: first in the dialog alone, which must emit a number, then through
    // the opener, which must find the stored draft from the text given by the dialog's answer.
    void aDraftIdWrittenAsTextWorks()
    {
        InscriptionDraftsDialog dialog;
        // The first entry carries its id as text. The second has neither id nor date, and a null
        // label, so it meets every fallback of the dialog at once.
        dialog.setDrafts({{{"id", "12"}, {"label", "Awa"}, {"updated_at", "2024-03-05T10:00:00"}},
                          {{"label", QVariant()}}});
        QCOMPARE(dialog.entryCount(), 2);
        QSignalSpy resumed(&dialog, &InscriptionDraftsDialog::resumeRequested);
        QSignalSpy deleted(&dialog, &InscriptionDraftsDialog::deleteRequested);
        dialog.activateEntry(0);
        dialog.deleteEntry(0);
        QCOMPARE(resumed.size(), 1);
        // The signal carries the id as a number, 12, although the entry held the text "12".
        QCOMPARE(resumed.first().first().toLongLong(), 12);
        QCOMPARE(deleted.first().first().toLongLong(), 12);
        // Without an id: listed, but neither opened nor deleted.
        dialog.activateEntry(1);
        dialog.deleteEntry(1);
        QCOMPARE(resumed.size(), 1);
        QCOMPARE(deleted.size(), 1);
        const auto bins = dialog.findChildren<QToolButton *>("inscription_draft_delete");
        QCOMPARE(bins.size(), 2);
        QVERIFY(bins.at(0)->isEnabled());
        // The bin of the entry without an id is there but disabled, so the user sees the line as
        // complete and still cannot delete it.
        QVERIFY(!bins.at(1)->isEnabled());
        QStringList subtitles;
        for (QLabel *label : dialog.findChildren<QLabel *>("inscription_draft_subtitle"))
            subtitles << label->text();
        // Without updated_at the subtitle says that the draft is local, instead of showing an
        // empty date. The lists are compared in the order of the entries.
        QCOMPARE(subtitles, (QStringList{AppTranslations::tr("inscription_draft_updated") + ": 05/03/2024",
                                         AppTranslations::tr("inscription_draft_local")}));
        QStringList titles;
        for (QLabel *label : dialog.findChildren<QLabel *>("inscription_draft_title"))
            titles << label->text();
        QCOMPARE(titles, (QStringList{"Awa", AppTranslations::tr("inscription_draft_untitled")}));

        // Through the store: the id as text resumes the draft.
        ilw::World w;
        w.controller->eleveNomController()->setText("SOW");
        QVERIFY(QCoro::waitFor(w.controller->saveInscriptionDraft()));
        const QString idText = QString::number(*w.controller->editingDraftId());
        w.controller->resetForm();
        FormSeen seen;
        // Same double role as in the resume test, except that the id in the answer is a text.
        // Everything captured by reference has to stay alive until the opener has finished.
        w.f.ui.dialogHandler = [&](QString name, QVariant) -> QCoro::Task<QVariant> {
            if (name == InscriptionApiController::kDraftsDialog)
                co_return QVariantMap{{"resume", idText}};
            ++seen.opened;
            seen.eleveNom = w.controller->eleveNomController()->text();
            co_return false;
        };
        InscriptionFormOpener opener(*w.controller);
        opener.setProgressShower({});
        QCoro::waitFor(opener.showInscriptionDraftsDialog());
        QTRY_COMPARE(seen.opened, 1);
        QCOMPARE(seen.eleveNom, QStringLiteral("SOW"));
    }

    void theDraftsDialogRendersAtThreeWidths()
    {
        // A new dialog for each state, so that no entry or spinner is carried over from the state
        // before. The empty state is the dialog as built, with nothing set.
        for (const QString &state : {QStringLiteral("loading"), QStringLiteral("empty"), QStringLiteral("list")}) {
            InscriptionDraftsDialog dialog;
            if (state == "loading")
                dialog.setLoading(true);
            if (state == "list")
                dialog.setDrafts({{{"id", 1}, {"label", "Awa DIALLO"}, {"updated_at", "2024-03-05T10:00:00"}},
                                  {{"id", 2}, {"label", "Un nom de brouillon assez long pour passer à la ligne"}}});
            // Called at each width, so the checks see the layout that was just drawn. The callback
            // must return nothing, because the QTest macros leave it with a plain return.
            testsupport::renderAtWidths(&dialog, "inscription_drafts_dialog_" + state, 480, [&](int width) {
                QCOMPARE(dialog.isLoading(), state == "loading");
                QCOMPARE(dialog.entryCount(), state == "list" ? 2 : 0);
                for (QToolButton *bin : dialog.findChildren<QToolButton *>("inscription_draft_delete")) {
                    if (!bin->isVisible())
                        continue;
                    // The bin stays inside the dialog at every width.
                    QVERIFY(bin->mapTo(&dialog, QPoint(bin->width(), 0)).x() <= width);
                }
            });
        }
    }

    void cancellingADeletionKeepsTheDraft()
    {
        ilw::World w;
        w.controller->eleveNomController()->setText("KEITA");
        QVERIFY(QCoro::waitFor(w.controller->saveInscriptionDraft()));
        const qint64 id = *w.controller->editingDraftId();
        // The scripted answer to the confirmation: first a refusal, then further down an
        // acceptance for the same draft.
        w.f.ui.confirmAnswer = false;
        QCoro::waitFor(InscriptionFormOpener::confirmAndDeleteDraft(w.controller.get(), id));
        QCOMPARE(w.f.ui.confirmations, QStringList{AppTranslations::tr("inscription_draft_delete_title")});
        QCOMPARE(inscription_drafts_test::draftRows(w), 1);
        QCOMPARE(w.controller->inscriptionDrafts().size(), 1);
        // After a refusal the form still belongs to its draft, so a later save would go on
        // updating that row.
        QCOMPARE(w.controller->editingDraftId(), std::optional<qint64>(id));

        w.f.ui.confirmAnswer = true;
        QCoro::waitFor(InscriptionFormOpener::confirmAndDeleteDraft(w.controller.get(), id));
        QCOMPARE(inscription_drafts_test::draftRows(w), 0);
        QVERIFY(w.controller->inscriptionDrafts().isEmpty());
        // The draft open in the form is gone: the next save makes a new one.
        QCOMPARE(w.controller->editingDraftId(), std::nullopt);
    }

    void aNewEnrolmentSavedReloadsTheListAndTheDrafts()
    {
        ilw::World w;
        const int before = w.listRequests();
        // The form dialog answers true, which the opener takes for a completed save.
        w.f.ui.dialogAnswer = true;
        InscriptionFormOpener opener(*w.controller);
        opener.setProgressShower({});
        QCoro::waitFor(opener.showInscriptionFormModal());
        // Exactly one more request than before: the save reloads the list once, and the retry
        // allows for a reload that is still under way.
        QTRY_COMPARE(w.listRequests(), before + 1);
        QCOMPARE(w.f.ui.dialogs.last(), InscriptionApiController::kFormDialog);
        QCOMPARE(w.f.ui.notices.last().title, AppTranslations::tr("inscriptions_success"));
        QCOMPARE(w.controller->currentPage(), 1);

        // Without the right nothing opens.
        w.controller->setCanCreerInscription(false);
        // Cleared so that the emptiness checked below speaks only of the two calls made without
        // the right.
        w.f.ui.dialogs.clear();
        QCoro::waitFor(opener.showInscriptionFormModal());
        QCoro::waitFor(opener.showInscriptionDraftsDialog());
        QVERIFY(w.f.ui.dialogs.isEmpty());
        QCOMPARE(w.f.ui.notices.last().message, AppTranslations::tr("common_no_permission"));
    }

    // Covers the wait before the first opening: the form still opens when its data fail to load,
    // but not when the screen that asked for it has been destroyed in the meantime.
    void aFirstOpeningWaitsForTheFormDataUnderTheSpinner()
    {
        ilw::World w;
        // The starting point of the test: with classes or groups already loaded there would be
        // nothing to wait for and no spinner to see.
        QVERIFY(w.controller->classes().isEmpty() && w.controller->groupes().isEmpty());
        w.f.backend.on("GET", "/inscriptions/form-data",
                       ScriptedAnswer::json(500, QJsonObject{{"success", false}}).withDelay(300));
        {
            // A scope of its own, so that the first opener is gone before the second one is made
            // on the same controller.
            InscriptionFormOpener opener(*w.controller);
            opener.setProgressShower({});
            QCoro::waitFor(opener.showInscriptionFormModal());
            // The counter keeps a trace of a spinner that has already been taken down, while
            // loadingIndicator() gives only the present one.
            QCOMPARE(opener.loadingIndicatorShown(), 1);
            QVERIFY(!opener.loadingIndicator());
            QCOMPARE(w.f.ui.dialogs, QStringList{InscriptionApiController::kFormDialog});
        }
        // The screen that asked is gone before the data came: nothing opens.
        auto *screen = new QObject;
        // The second argument ties the opener to the screen. The failed load left no classes or
        // groups, so this opening has to wait again.
        InscriptionFormOpener opener(*w.controller, screen);
        opener.setProgressShower({});
        // Not awaited on purpose: the call has to be still waiting for the delayed answer when the
        // screen is deleted.
        opener.showInscriptionFormModal();
        QVERIFY(opener.loadingIndicator());
        delete screen;
        QTRY_VERIFY(!opener.loadingIndicator());
        w.settle(300);
        // Still the single dialog of the first opening.
        QCOMPARE(w.f.ui.dialogs.size(), 1);
    }

    void anEditLoadsFreshDetailsAndASaveReloadsTheList()
    {
        ilw::World w;
        // The name here, FRAIS, differs from the ANCIEN of the list item passed below, so the name
        // found in the form tells which of the two sources filled it.
        const QJsonObject detail{{"id", 31},
                                 {"uuid", "uuid-31"},
                                 {"type", "inscription"},
                                 {"eleve", QJsonObject{{"id", 131}, {"nom", "FRAIS"}, {"prenom", "Awa"}}},
                                 {"classe", QJsonObject{{"id", 5}, {"nom", "CM2 A"}, {"cycle", "Primaire"}}}};
        w.f.backend.on("GET", "/inscriptions/show/uuid-31",
                       ScriptedAnswer::json(200, QJsonObject{{"success", true}, {"data", detail}}));
        FormSeen seen;
        // Notes the form's state, then answers true like a completed save, which must bring one
        // reload of the list.
        w.f.ui.dialogHandler = [&](QString, QVariant) -> QCoro::Task<QVariant> {
            ++seen.opened;
            seen.editMode = w.controller->isEditMode();
            seen.eleveNom = w.controller->eleveNomController()->text();
            co_return true;
        };
        InscriptionFormOpener opener(*w.controller);
        opener.setProgressShower({});
        const int before = w.listRequests();
        // A stale list item: the form is filled from the details asked now.
        QCoro::waitFor(opener.showInscriptionEditFormModal(
            QVariantMap{{"uuid", "uuid-31"}, {"eleve", QVariantMap{{"nom", "ANCIEN"}}}}));
        QCOMPARE(w.f.backend.count("GET", "/inscriptions/show/uuid-31"), 1);
        QCOMPARE(opener.loadingIndicatorShown(), 1);
        QVERIFY(!opener.loadingIndicator());
        QCOMPARE(seen.opened, 1);
        QVERIFY(seen.editMode);
        QCOMPARE(seen.eleveNom, QStringLiteral("FRAIS"));
        QTRY_COMPARE(w.listRequests(), before + 1);

        // Closed without a save: no reload.
        w.f.ui.dialogHandler = [&](QString, QVariant) -> QCoro::Task<QVariant> { co_return false; };
        QCoro::waitFor(opener.showInscriptionEditFormModal(QVariantMap{{"uuid", "uuid-31"}}));
        // An absent request cannot be waited for, so the test lets some time pass and then checks
        // that the count has not moved.
        w.settle(300);
        QCOMPARE(w.listRequests(), before + 1);
    }

    void anEditWithoutUuidOrDetailsOpensNothing()
    {
        ilw::World w;
        InscriptionFormOpener opener(*w.controller);
        opener.setProgressShower({});
        QCoro::waitFor(opener.showInscriptionEditFormModal(QVariantMap{{"uuid", ""}}));
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("UUID de l'inscription non disponible"));
        // The missing uuid is noticed before anything is requested, so the spinner never appeared.
        QCOMPARE(opener.loadingIndicatorShown(), 0);

        // The {} in the path stands for whichever uuid is asked for, here nulle-part.
        w.f.backend.on("GET", "/inscriptions/show/{}",
                       ScriptedAnswer::json(404, QJsonObject{{"success", false}, {"message", "Introuvable"}}));
        QCoro::waitFor(opener.showInscriptionEditFormModal(QVariantMap{{"uuid", "nulle-part"}}));
        QVERIFY(!opener.loadingIndicator());
        // Holds for both attempts, since the record of dialogs was not cleared between them.
        QVERIFY(w.f.ui.dialogs.isEmpty());
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Error);
    }

    void theStudentsPagesOpenTheReEnrolmentForm()
    {
        ilw::World w;
        InscriptionApiService::registerElevePort(*w.inscriptions);
        EleveInscriptionPort *port = ServiceRegistry::instance().findOrNull<EleveInscriptionPort>();
        QVERIFY(port);
        // Registering the port is not enough: it reports the re-enrolment as available only once a
        // ReinscriptionFormOpener is in the registry too.
        QVERIFY(!port->reinscriptionAvailable());
        // Its own controller, on the test's database: no enrolment route is open.
        ServiceRegistry::instance().put<ReinscriptionFormOpener>(
            std::make_unique<InscriptionReinscriptionOpener>(w.f.database.get()));
        QVERIFY(port->reinscriptionAvailable());

        FormSeen seen;
        // The opener works on a controller of its own, so the one to read comes from the dialog's
        // arguments and not from w.controller. If it were missing the name would stay empty and
        // the comparison below would fail.
        w.f.ui.dialogHandler = [&](QString name, QVariant arguments) -> QCoro::Task<QVariant> {
            ++seen.opened;
            auto *controller =
                qobject_cast<InscriptionApiController *>(arguments.toMap().value("controller").value<QObject *>());
            seen.eleveNom = controller ? controller->eleveNomController()->text() : QString();
            Q_UNUSED(name);
            co_return true;
        };
        // The student has to be handed over first; openReinscriptionForm takes no argument and
        // shows what was prepared here.
        QCoro::waitFor(port->prepareReinscription(
            QVariantMap{{"id", 131}, {"nom", "TOURE"}, {"prenom", "Awa"}, {"genre", "Féminin"}}));
        QVERIFY(QCoro::waitFor(port->openReinscriptionForm()));
        QCOMPARE(w.f.ui.dialogs.last(), InscriptionApiController::kFormDialog);
        QCOMPARE(seen.eleveNom, QStringLiteral("TOURE"));
        // The registry outlives this test, while both entries were made from objects of w. They
        // are removed before w goes, so that no later test finds them.
        ServiceRegistry::instance().remove<EleveInscriptionPort>();
        ServiceRegistry::instance().remove<ReinscriptionFormOpener>();
    }
};

TAVELO_TEST(InscriptionDraftsTest)
#include "inscription_drafts_test.moc"
