// The enrolment form dialog over the enrolment controller, the enrolment
// service, a real database file and the fake back end: the header and the
// footer's buttons by state, the gateway lock read from the controller, the
// save through the confirmation question, closing with a collected payment,
// the information step's class list and its bounded repair, the
// confirmation recap and the receipt printed from the form, and renders of
// each step.
#include "tests/services/inscriptions/inscription_backend.h"
#include "tests/support/feature_fixture.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_helpers.h"
#include "tests/shell/inscriptions/inscription_controller_access.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/modules/inscriptions/controllers/inscription_djomy_payment_mixin.h"
#include "app/services/djomy/djomy_payment_api_service.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/services/inscriptions/inscription_api_service.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/views/inscription_api_form_modal.h"
#include "app/modules/inscriptions/views/inscription_confirmation_pay_now_bar.h"
#include "app/modules/inscriptions/views/inscription_confirmation_step.h"
#include "app/modules/inscriptions/views/inscription_fees_progress_bar.h"
#include "app/modules/inscriptions/views/inscription_form_receipt_printer.h"
#include "app/modules/inscriptions/views/inscription_form_rules.h"
#include "app/modules/inscriptions/views/inscription_grades_section.h"
#include "app/modules/inscriptions/views/inscription_infos_step.h"
#include "app/modules/inscriptions/views/inscription_parent_section.h"
#include "app/modules/inscriptions/views/inscription_step_indicator.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/shell/kit/widget_ui_port.h"
#include "app/widgets/animation_clock.h"
#include "app/widgets/window_overlay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QSettings>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <QCoroFuture>

using namespace app;

namespace inscription_form_dialog_test {

// The cycle defaults to "Primaire", so a call names it only where a test needs a class of another
// cycle, as the class list test does with "Collège".
QVariantMap classeRow(const QString &id, const QString &nom, const QString &cycle = QStringLiteral("Primaire"))
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("nom"), nom}, {QStringLiteral("cycle"), cycle}};
}

// The amounts agree with one another and the expectations below are computed from them: tuition
// 1200000 less the 200000 discount is 1000000 net, the three tranches 400000 + 300000 + 300000
// give the same 1000000, and with 100000 net registration the total is 1100000. The gross
// registration, 150000, differs from the net one, so reading the wrong key changes a result.
// Changing one figure here means reworking the totals in several tests.
QVariantMap fraisMap()
{
    return QVariantMap{
        {QStringLiteral("frais_inscription"), QVariantMap{{QStringLiteral("montant"), 150000}, {QStringLiteral("montant_net"), 100000}}},
        {QStringLiteral("frais_scolarite"),
         QVariantMap{{QStringLiteral("montant"), 1200000}, {QStringLiteral("montant_net"), 1000000},
                     {QStringLiteral("remise_normale_saisie"), 200000}}},
        {QStringLiteral("total_net"), 1100000},
        {QStringLiteral("avance_payer"), 300000},
        {QStringLiteral("annee"), QStringLiteral("2025-2026")},
        {QStringLiteral("nombre_tranches"), 3},
        {QStringLiteral("montants_tranches"),
         QVariantList{QVariantMap{{QStringLiteral("pourcentage"), 40}, {QStringLiteral("montant"), 400000}},
                      QVariantMap{{QStringLiteral("pourcentage"), 30}, {QStringLiteral("montant"), 300000}},
                      QVariantMap{{QStringLiteral("pourcentage"), 30}, {QStringLiteral("montant"), 300000}}}}};
}

// Sets only the three fields the tests compare; the others keep the defaults of the type.
FraisFournitureOption fourniture(qint64 id, const QString &nom, double montant)
{
    FraisFournitureOption option;
    option.id = id;
    option.nom = nom;
    option.montant = montant;
    return option;
}

// A signed-in user with the enrolment and printing rights, the enrolment
// and students services on the fake back end and a real database file, the
// controller started on them, and a form filled with one student of class
// 11, group 5, without an advance.
struct FormWorld {
    // Declared first and therefore destroyed last: the controller keeps pointers to this fixture's
    // database and UI port, and the fake enrolment routes are built on its back end.
    testsupport::FeatureFixture f;
    std::unique_ptr<testsupport::InscriptionBackend> inscriptions;
    // Null once a test has moved it into the service registry. From then on fill() has to be given
    // the controller explicitly.
    std::unique_ptr<InscriptionApiController> controller;

    // Order matters here. The user is signed in and both services are in the registry before the
    // controller is built, because its constructor is handed only the database. The UI port is set
    // before onInit(), so that anything reported during the start has somewhere to go.
    FormWorld()
    {
        f.signIn({QStringLiteral("afficher_inscription"), QStringLiteral("créer_inscription"),
                  QStringLiteral("imprimer_recu")});
        inscriptions = std::make_unique<testsupport::InscriptionBackend>(f.backend);
        InscriptionApiService::Options options;
        const QString prefs = f.dir.filePath(QStringLiteral("prefs.ini"));
        // The path is captured by value because the service may open its preferences long after
        // this constructor has returned. The file lies in the fixture's own directory, so the
        // preferences of the person running the tests are not touched.
        options.openPreferences = [prefs]() { return std::make_unique<QSettings>(prefs, QSettings::IniFormat); };
        auto made = std::make_unique<InscriptionApiService>(f.restContext(), f.database.get(), options);
        // Awaited while the service is still held here; the move into the registry on the next
        // line leaves this pointer empty.
        QCoro::waitFor(made->onInit());
        ServiceRegistry::instance().put<InscriptionApiService>(std::move(made));
        ServiceRegistry::instance().put<EleveApiService>(std::make_unique<EleveApiService>(f.restContext(), f.database.get()));
        // Both numbering answers are scripted before the controller starts, so a request made
        // during its start already finds them.
        f.backend.on(QStringLiteral("GET"), QStringLiteral("/inscriptions/next-matricule"),
                     testsupport::ScriptedAnswer::json(
                         200, testsupport::Envelope().success(true).data(QJsonObject{{"matricule", "MAT-2025-0042"}})));
        f.backend.on(QStringLiteral("GET"), QStringLiteral("/inscriptions/next-numero-recu"),
                     testsupport::ScriptedAnswer::json(
                         200, testsupport::Envelope().success(true).data(QJsonObject{{"numero_recu", "REC-7"}})));
        controller = std::make_unique<InscriptionApiController>(f.database.get());
        controller->setUiPort(&f.ui);
        controller->onInit(1280);
        QCoro::waitFor(controller->refreshInscriptionPermissions());
        // The event loop runs for a moment before the idle check, which could otherwise pass
        // before work deferred by onInit() had begun.
        QTest::qWait(150);
        testsupport::settleUntil([this]() { return InscriptionApiControllerTestAccess::idle(*controller); });
        // Whatever the start itself reported or requested is dropped, so the counts in the tests
        // cover only what the test triggers.
        f.ui.notices.clear();
        f.backend.clearRequests();
    }

    // `target`: the world's controller when none is given.
    void fill(InscriptionApiController *target = nullptr)
    {
        // The fallback dereferences the world's own pointer, so it is valid only while the world
        // still owns its controller.
        InscriptionApiController &c = target ? *target : *controller;
        c.setClasses({classeRow(QStringLiteral("11"), QStringLiteral("CP1 A"))});
        // The class goes into both lists: the class box offers the filtered one, and a kept choice
        // that is missing there is named from the full one.
        c.setFilteredClasses({classeRow(QStringLiteral("11"), QStringLiteral("CP1 A"))});
        c.setGroupes({{{QStringLiteral("id"), QStringLiteral("5")}, {QStringLiteral("nom"), QStringLiteral("Salle 5")}}});
        c.parentTelephoneController()->setText(QStringLiteral("+224620000001"));
        c.parentNomController()->setText(QStringLiteral("Camara"));
        c.parentPrenomController()->setText(QStringLiteral("Mamadou"));
        c.elevePrenomController()->setText(QStringLiteral("Awa"));
        c.eleveNomController()->setText(QStringLiteral("Camara"));
        // Class, group and fees are set with the form's listeners held back, so that no reaction
        // to the new class runs between them and disturbs the group or the fees given here.
        c.setSuppressFormListeners(true);
        c.setSelectedClasseId(QStringLiteral("11"));
        c.setSelectedGroupeId(QStringLiteral("5"));
        c.setFraisData(FraisData::fromMap(fraisMap()));
        c.setSuppressFormListeners(false);
        c.assignPayerAvance(QStringLiteral("NON"));
        // Written after the choice of no advance, so the field holds 0 whatever that choice may
        // have put into it.
        c.avanceController()->setText(QStringLiteral("0"));
    }

    // Counts creations only: the numbering requests are GETs on longer paths and do not enter.
    int posts() const { return f.backend.count(QStringLiteral("POST"), QStringLiteral("/inscriptions")); }
};

// Collects the texts a user would read under the given widget. Visibility is asked relative to
// that root, so labels count even when the root was never shown on screen, while labels inside a
// hidden part are left out. The recap test needs both: it looks for texts in a step it never shows
// and expects one of them to be gone.
QStringList texts(const QWidget *root)
{
    QStringList out;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->text().isEmpty() && label->isVisibleTo(root))
            out << label->text();
    }
    return out;
}

// A confirmation question answered by the test.
struct ScriptedConfirmer {
    // Read at the moment of the question, not when fn() is called, so a test can set it before or
    // after installing the confirmer.
    bool answer = false;
    int asked = 0;
    // What the last question carried. An empty total means the question named no amount, which the
    // edit mode test tells apart from an amount of 0.
    std::optional<double> total;
    std::optional<QString> name;
    InscriptionApiFormModal::SaveConfirmer fn()
    {
        // The closure keeps a pointer to this object, which must therefore live for as long as the
        // dialog can ask. The body never suspends, so the fields are already filled in when the
        // call returns its task.
        return [this](QColor, std::optional<double> t, std::optional<QString> n) -> QCoro::Task<bool> {
            ++asked;
            total = t;
            name = n;
            co_return answer;
        };
    }
};

} // namespace inscription_form_dialog_test

namespace ifdt = inscription_form_dialog_test;

// Tests that need a controller build their own FormWorld, so form state and request counts do not
// pass from one test to the next. Where a test creates the dialog or a step itself, it does so
// after the world; the widget is then destroyed before the controller it points to.
class InscriptionFormDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Expected texts are mostly read through tr() as well, so both sides of a comparison could
        // agree on a missing translation. A failed load is therefore caught here, where Qt Test
        // then skips the remaining tests.
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // The locale belongs to the whole process, so it is cleared for test classes that may run
    // afterwards.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }

    // Titles by state, the first matching row winning; the draft button
    // is absent in edit mode on every step.
    void headerAndFooterByState()
    {
        ifdt::FormWorld w;
        InscriptionApiController &c = *w.controller;
        InscriptionApiFormModal modal(&c, QSize(1280, 800));
        QCOMPARE(modal.headerTitle(), AppTranslations::tr(QStringLiteral("inscription_form_new")));
        // The states are piled up and none is undone: the student stays selected when the draft is
        // set, and both stay when edit mode comes on. That is what shows the precedence, edit over
        // draft over re-enrolment. No event loop runs between a setter and the check, so the
        // dialog has to follow the controller synchronously.
        c.setSelectedEleveId(QStringLiteral("42"));
        QCOMPARE(modal.headerTitle(), AppTranslations::tr(QStringLiteral("inscription_form_reinscription")));
        c.setEditingDraftId(7);
        QCOMPARE(modal.headerTitle(), AppTranslations::tr(QStringLiteral("inscription_draft_resume_title")));
        c.setIsEditMode(true);
        QCOMPARE(modal.headerTitle(), AppTranslations::tr(QStringLiteral("inscription_form_edit")));
        QCOMPARE(modal.headerSubtitle(), AppTranslations::tr(QStringLiteral("inscription_form_edit_desc")));
        // Step 0 offers cancel and next, step 1 previous and next, step 2 previous and save. The
        // checks use isHidden() because the dialog is never shown, and isVisible() would be false
        // for every button.
        for (int step = 0; step < 3; ++step) {
            c.setCurrentStep(step);
            QVERIFY(modal.draftButton()->isHidden());
            QCOMPARE(modal.visibleStep() == modal.infosStep(), step == 0);
            QCOMPARE(modal.cancelButton()->isHidden(), step != 0);
            QCOMPARE(modal.previousButton()->isHidden(), step == 0);
            QCOMPARE(modal.nextButton()->isHidden(), step == 2);
            QCOMPARE(modal.saveButton()->isHidden(), step != 2);
        }
        QCOMPARE(modal.saveButton()->text(), AppTranslations::tr(QStringLiteral("inscription_edit_submit")));
        // The draft id is still set and the loop has left the form on step 2, so leaving edit mode
        // is by itself enough to bring the draft button back.
        c.setIsEditMode(false);
        QVERIFY(!modal.draftButton()->isHidden());
        c.setIsSaving(true);
        // While a save runs, neither a second save nor a draft can be started from the footer.
        QVERIFY(!modal.saveButton()->isEnabled());
        QCOMPARE(modal.saveButton()->text(), AppTranslations::tr(QStringLiteral("common_loading")));
        QVERIFY(!modal.draftButton()->isEnabled());
        c.setIsSaving(false);
        c.setIsLoadingFormData(true);
        QVERIFY(modal.showsLoading());
        c.setIsLoadingFormData(false);
        QVERIFY(!modal.showsLoading());
    }

    // The footer's advance from the controller's advance field: spaced
    // digits, then the computed advance, then 0.
    void footerAdvance()
    {
        ifdt::FormWorld w;
        InscriptionApiController &c = *w.controller;
        InscriptionApiFormModal modal(&c, QSize(1280, 800));
        c.assignPayerAvance(QStringLiteral("OUI"));
        c.avanceController()->setText(QStringLiteral("1 500 000"));
        QCOMPARE(modal.footerAdvance().francs(), qint64(1500000));
        // This world was not filled and has no fees yet, so an empty field has no computed advance
        // to fall back on and gives 0.
        c.avanceController()->setText(QString());
        QCOMPARE(modal.footerAdvance().francs(), qint64(0));
        c.setFraisData(FraisData::fromMap(ifdt::fraisMap()));
        // The field is still empty; 300000 is avance_payer from the fees.
        QCOMPARE(modal.footerAdvance().francs(), qint64(300000));
        c.assignPayerAvance(QStringLiteral("NON"));
        // The fees still hold their 300000: the answer "NON" wins over the computed advance.
        QCOMPARE(modal.footerAdvance().francs(), qint64(0));
    }

    // The gateway account chosen and a supply ticked lock the save button
    // until the collection succeeds; the manual account does not.
    void gatewayLockOnSaveButton()
    {
        ifdt::FormWorld w;
        InscriptionApiController &c = *w.controller;
        InscriptionApiFormModal modal(&c, QSize(1280, 800));
        c.setCurrentStep(2);
        c.assignPayerAvance(QStringLiteral("NON"));
        // These rows have no address, and their ids are integers where other tests give strings.
        // An account must be matched by its number in both forms.
        c.setApiExternesInscription({{{QStringLiteral("id"), 3}, {QStringLiteral("nom"), QStringLiteral("Djomy")}},
                                     {{QStringLiteral("id"), 4}, {QStringLiteral("nom"), QStringLiteral("Caisse")}}});
        c.setSelectedApiExterneInscription(3);
        // Choosing the gateway account is not enough while there is neither an advance nor a
        // supply to collect.
        QVERIFY(!modal.gatewayLocked());
        // Ticking the supply is the only change between the two checks, so it alone brings the
        // lock on. No price is set for id 9 here.
        c.setFraisFournitureIds({9});
        QVERIFY(modal.gatewayLocked());
        QVERIFY(!modal.saveButton()->isEnabled());
        QCOMPARE(modal.saveButton()->text(), AppTranslations::tr(QStringLiteral("scolarite_djomy_awaiting")));
        c.setSelectedApiExterneInscription(4);
        // The supply is still ticked; only the account has changed.
        QVERIFY(!modal.gatewayLocked());
        QVERIFY(modal.saveButton()->isEnabled());
    }

    // Cancelling the question sends nothing and keeps the dialog; the
    // question carries the net total and the student's name.
    void cancelledConfirmationSendsNothing()
    {
        ifdt::FormWorld w;
        w.fill();
        InscriptionApiFormModal modal(w.controller.get(), QSize(1280, 800));
        w.controller->setCurrentStep(2);
        ifdt::ScriptedConfirmer confirmer;
        modal.setSaveConfirmer(confirmer.fn());
        QSignalSpy closed(&modal, &InscriptionApiFormModal::closeRequested);
        // Runs the event loop until the whole save has finished, so the counts read below are
        // final and need no waiting.
        QCoro::waitFor(modal.save());
        QCOMPARE(confirmer.asked, 1);
        // Outside edit mode the question shows total_net from the fees: 100000 registration +
        // 1000000 tuition.
        QCOMPARE(confirmer.total, std::optional<double>(1100000));
        QCOMPARE(confirmer.name, std::optional<QString>(QStringLiteral("Awa Camara")));
        QCOMPARE(closed.count(), 0);
        QCOMPARE(w.posts(), 0);
        QCOMPARE(w.controller->elevePrenomController()->text(), QStringLiteral("Awa"));
    }

    // Confirming sends one creation, closes with true and resets the form.
    void confirmedSaveSendsOnePost()
    {
        ifdt::FormWorld w;
        w.fill();
        InscriptionApiFormModal modal(w.controller.get(), QSize(1280, 800));
        w.controller->setCurrentStep(2);
        ifdt::ScriptedConfirmer confirmer;
        confirmer.answer = true;
        modal.setSaveConfirmer(confirmer.fn());
        QSignalSpy closed(&modal, &InscriptionApiFormModal::closeRequested);
        QCoro::waitFor(modal.save());
        QCOMPARE(closed.count(), 1);
        // The value true marks a saved form; a cancelled one sends an invalid QVariant instead.
        QCOMPARE(closed.first().first(), QVariant(true));
        QCOMPARE(w.posts(), 1);
        // An emptied name and the return from step 2 to step 0 show that the form was reset after
        // the save.
        QVERIFY(w.controller->elevePrenomController()->text().isEmpty());
        QCOMPARE(w.controller->currentStep(), qint64(0));
    }

    // A missing class sends the user back to the information step; the
    // dialog stays open and nothing is sent.
    void missingClassReturnsToFirstStep()
    {
        ifdt::FormWorld w;
        w.fill();
        w.controller->setSuppressFormListeners(true);
        // Cleared with the listeners held back, so the group and the fees from fill() stay and the
        // class is the only thing missing.
        w.controller->setSelectedClasseId(std::nullopt);
        w.controller->setSuppressFormListeners(false);
        InscriptionApiFormModal modal(w.controller.get(), QSize(1280, 800));
        w.controller->setCurrentStep(2);
        ifdt::ScriptedConfirmer confirmer;
        // The question would be answered yes, so the absence of a request cannot come from a
        // refusal.
        confirmer.answer = true;
        modal.setSaveConfirmer(confirmer.fn());
        QSignalSpy closed(&modal, &InscriptionApiFormModal::closeRequested);
        QCoro::waitFor(modal.save());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(w.controller->currentStep(), qint64(0));
        // The cast is needed because QCOMPARE takes two values of the same type and the step
        // pointer is of a derived class.
        QCOMPARE(modal.visibleStep(), static_cast<QWidget *>(modal.infosStep()));
        QCOMPARE(w.posts(), 0);
    }

    // Without a collected payment a close asks nothing and resets the form.
    void plainCloseResets()
    {
        ifdt::FormWorld w;
        w.fill();
        InscriptionApiFormModal modal(w.controller.get(), QSize(1280, 800));
        QSignalSpy closed(&modal, &InscriptionApiFormModal::closeRequested);
        modal.cancelButton()->click();
        // The close may finish after click() has returned, so the signal is waited for.
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!closed.first().first().isValid());
        // Questions put through the UI port are recorded there; an empty list means the form
        // closed without one.
        QVERIFY(w.f.ui.confirmations.isEmpty());
        QVERIFY(w.controller->elevePrenomController()->text().isEmpty());
    }

    // An online payment collected and not saved yet: the save button is
    // free, and closing asks first; refusing keeps the form, accepting
    // closes and resets it.
    void closingAfterCollectedPaymentAsksFirst()
    {
        ifdt::FormWorld w;
        w.fill();
        InscriptionApiController &c = *w.controller;
        // The registry owns the service and put() returns a plain pointer to it, which is then
        // started and handed to the controller.
        auto *djomy = ServiceRegistry::instance().put<DjomyPaymentApiService>(
            std::make_unique<DjomyPaymentApiService>(w.f.restContext()));
        QCoro::waitFor(djomy->onInit());
        // The controller's gateway timers run on this source instead of real time, so the payment
        // does not depend on the speed of the machine.
        ManualDjomyTimerSource clock;
        c.setDjomyService(djomy);
        c.setDjomyTimerSource(&clock);
        c.setDjomyAllowLoopbackHttp(true);
        const auto ok = [](const QJsonObject &data) {
            return testsupport::ScriptedAnswer::json(200, testsupport::Envelope().success(true).message("ok").data(data));
        };
        w.f.backend.on("GET", "/djomy/config", ok(QJsonObject{}));
        // The payment first answers PENDING and asks for a code, so starting it does not collect
        // anything yet. Only the SUCCESS from the confirmation route does.
        w.f.backend.on("POST", "/djomy/payments/direct",
                       ok(QJsonObject{{"transaction_id", "TX-1"}, {"status", "PENDING"}, {"requires_otp", true}}));
        w.f.backend.on("POST", "/djomy/payments/{}/confirm-otp", ok(QJsonObject{{"status", "SUCCESS"}}));
        c.setApiExternesInscription({{{QStringLiteral("id"), QStringLiteral("7")},
                                      {QStringLiteral("nom"), QStringLiteral("Djomy Paiement")},
                                      {QStringLiteral("url"), QStringLiteral("https://sandbox-api.djomy.africa")}}});
        // The choice is made through the change handler, after which the gateway configuration
        // loads; the wait on the next line keeps the payment from starting before it is there.
        c.onApiExterneDestinationChanged(7);
        QTRY_VERIFY(c.djomyConfigLoaded());
        c.djomyPayerPhoneController().setText(QStringLiteral("622 00 01 11"));
        c.assignPayerAvance(QStringLiteral("OUI"));
        InscriptionApiFormModal modal(&c, QSize(1280, 800));
        c.setCurrentStep(2);
        // Checked before the payment, so the freed button further down is known to result from the
        // collection.
        QVERIFY(modal.gatewayLocked());
        QVERIFY(!modal.saveButton()->isEnabled());

        // The two calls have to come in this order: the confirmation needs the transaction opened
        // by the first call and reads the code typed in between.
        QCoro::waitFor(c.initiateDjomyPayment());
        c.djomyOtpController().setText(QStringLiteral("1234"));
        QCoro::waitFor(c.confirmDjomyOtp());
        QVERIFY(c.isDjomyCollected());
        QVERIFY(!modal.gatewayLocked());
        QVERIFY(modal.saveButton()->isEnabled());

        QSignalSpy closed(&modal, &InscriptionApiFormModal::closeRequested);
        w.f.ui.confirmAnswer = false;
        modal.closeButton()->click();
        QTRY_COMPARE(w.f.ui.confirmations.size(), 1);
        // The question has been recorded, but the dialog still has to act on the answer. Without
        // this pause a close that wrongly followed the refusal could come after the check of the
        // count.
        QTest::qWait(20);
        QCOMPARE(closed.count(), 0);
        QVERIFY(c.isDjomyCollected());
        QCOMPARE(c.elevePrenomController()->text(), QStringLiteral("Awa"));
        w.f.ui.confirmAnswer = true;
        // Escape takes the same path as the close button, question included.
        QTest::keyClick(&modal, Qt::Key_Escape);
        QTRY_COMPARE(closed.count(), 1);
        // One question for each attempt to close, so the earlier refusal is not remembered as an
        // answer.
        QCOMPARE(w.f.ui.confirmations.size(), 2);
        QCOMPARE(w.f.ui.confirmations.last(),
                 AppTranslations::tr(QStringLiteral("inscription_form_close_collected_title")));
        QVERIFY(c.elevePrenomController()->text().isEmpty());
    }

    // Edit mode: the footer lock, the save question and the pay-now bar
    // all read the controller's one amount still to collect.
    void editModeAmountHasOneSource()
    {
        ifdt::FormWorld w;
        w.fill();
        InscriptionApiController &c = *w.controller;
        c.setIsEditMode(true);
        c.assignPayerAvance(QStringLiteral("OUI"));
        c.avanceController()->setText(QStringLiteral("300000"));
        // An advance of 300000 with 100000 already paid leaves at least 200000 to collect. The
        // test takes the exact figure from the controller and compares the other readers with
        // that.
        c.setEditingMontantDejaPaye(100000);
        c.setApiExternesInscription({{{QStringLiteral("id"), QStringLiteral("7")},
                                      {QStringLiteral("nom"), QStringLiteral("Djomy Paiement")}}});
        c.setSelectedApiExterneInscription(7);
        InscriptionApiFormModal modal(&c, QSize(1280, 800));
        c.setCurrentStep(2);
        const double due = c.djomyAmountToCollect();
        QVERIFY(due >= 200000);
        QCOMPARE(InscriptionConfirmationStep::payNowAmount(c), due);
        QCOMPARE(InscriptionFormRules::editAmountToCollect(c).francs(), qint64(due));
        QVERIFY(modal.gatewayLocked());
        ifdt::ScriptedConfirmer confirmer;
        modal.setSaveConfirmer(confirmer.fn());
        // With the gateway account chosen the form is locked. The account is removed so that the
        // save gets as far as its question.
        c.setSelectedApiExterneInscription(std::nullopt);
        // The confirmer answers no by default, so nothing is sent and the same form can be saved
        // again below.
        QCoro::waitFor(modal.save());
        QCOMPARE(confirmer.total, std::optional<double>(due));
        // Nothing left to collect: no lock, no amount in the question.
        c.setSelectedApiExterneInscription(7);
        // Now the whole advance is paid: 300000 - 300000 leaves 0, which lifts the lock although
        // the gateway account is chosen again.
        c.setEditingMontantDejaPaye(300000);
        QCOMPARE(c.djomyAmountToCollect(), 0.0);
        QVERIFY(!modal.gatewayLocked());
        QCoro::waitFor(modal.save());
        QCOMPARE(confirmer.asked, 2);
        // With nothing to collect the question gets no total at all, not a total of 0.
        QVERIFY(!confirmer.total);
        QCOMPARE(InscriptionConfirmationStep::payNowAmount(c), 0.0);
    }

    // Opened by name through the UI port over a window: sized by the
    // window's width class; a cancel answers nothing, a save true.
    void openedByNameThroughTheUiPort()
    {
        ifdt::FormWorld w;
        w.fill();
        // A dialog opened by name receives only that name and an empty argument, so the controller
        // has to be found in the registry. The world's own pointer is null from here on.
        InscriptionApiController *c =
            ServiceRegistry::instance().put<InscriptionApiController>(std::move(w.controller));
        // The name has to be registered before the UI port can open a dialog under it.
        InscriptionApiFormModal::registerDialog();
        QWidget window;
        window.resize(1280, 800);
        window.show();
        // The host is kept globally and points to a local window, so it is set back to null at the
        // end, before the window is destroyed.
        WindowOverlay::setApplicationHost(&window);
        auto cancelled = WidgetUiPort::shared().openDialog(InscriptionApiController::kFormDialog, QVariant());
        InscriptionApiFormModal *modal = nullptr;
        // The dialog may appear only after openDialog() has returned, so it is polled for. The
        // inner parentheses make the assignment itself the tested value.
        QTRY_VERIFY((modal = window.findChild<InscriptionApiFormModal *>()));
        QTRY_COMPARE(window.findChild<QWidget *>(QStringLiteral("app_form_dialog"))->width(), 896);
        // Back navigation on the dialog's layer closes it without a result.
        auto *layer = window.findChild<WindowOverlay *>(QStringLiteral("app_form_dialog_overlay"));
        QVERIFY(layer);
        QTest::keyClick(layer, Qt::Key_Escape);
        // Waits for the opening call to deliver its result; an invalid value means the dialog
        // closed without a save.
        QVERIFY(!QCoro::waitFor(std::move(cancelled)).isValid());
        QVERIFY(c->elevePrenomController()->text().isEmpty());

        // The cancel has reset the form, so it is filled again, this time through the pointer
        // since the world no longer owns the controller.
        w.fill(c);
        c->setCurrentStep(2);
        auto saved = WidgetUiPort::shared().openDialog(InscriptionApiController::kFormDialog, QVariant());
        // The pointer is looked up again: the one from the first opening must not be used once
        // that dialog has closed.
        QTRY_VERIFY((modal = window.findChild<InscriptionApiFormModal *>()));
        ifdt::ScriptedConfirmer confirmer;
        confirmer.answer = true;
        // Installed before the button is pressed, since the save would otherwise put its question
        // to a real user and wait.
        modal->setSaveConfirmer(confirmer.fn());
        modal->saveButton()->click();
        QCOMPARE(QCoro::waitFor(std::move(saved)), QVariant(true));
        QCOMPARE(w.posts(), 1);
        WindowOverlay::setApplicationHost(nullptr);
    }

    // Two presses while the branding loads: one print, one receipt number.
    void secondPrintPressIsIgnored()
    {
        ifdt::FormWorld w;
        w.fill();
        InscriptionApiFormModal modal(w.controller.get(), QSize(1280, 800));
        InscriptionFormReceiptPrinter *printer = modal.confirmationStep()->receiptPrinter();
        // This promise holds the branding back. The loader below waits on its future, so the print
        // stays under way until finish() is called, however long the presses take.
        auto gate = std::make_shared<QPromise<void>>();
        gate->start();
        QFuture<void> opened = gate->future();
        printer->setBrandingLoader([opened]() -> QCoro::Task<ReceiptBranding> {
            co_await opened;
            co_return ReceiptBranding();
        });
        QList<InscriptionReceiptInputs> printed;
        // Replaces the real printing by a list, which makes the number of prints countable.
        printer->setPrinter([&printed](InscriptionReceiptInputs in) -> QCoro::Task<void> {
            printed << in;
            co_return;
        });
        w.f.backend.clearRequests();
        QPushButton *print = modal.confirmationStep()->printButton();
        QVERIFY(print);
        print->click();
        // The further presses only mean something once the first print is really running.
        QTRY_VERIFY(printer->isRunning());
        print->click();
        print->click();
        gate->finish();
        QTRY_VERIFY(!printer->isRunning());
        QCOMPARE(printed.size(), 1);
        // The ignored presses must not ask for a receipt number either; checking the prints alone
        // would not show that.
        QCOMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/inscriptions/next-numero-recu")), 1);
    }

    // The receipt from the form: months split the advance, the supplies get
    // their own lines, the total adds registration, advance and supplies.
    void receiptFromForm()
    {
        ifdt::FormWorld w;
        w.fill();
        InscriptionApiController &c = *w.controller;
        c.assignPayerAvance(QStringLiteral("OUI"));
        c.assignModalitePaiement(QStringLiteral("mois"));
        // The advance of 300001 over three months gives 100000 each with 1 left over, and the last
        // month takes it: 100001. The lines then add up to the advance exactly.
        c.setSelectedDates({QStringLiteral("Octobre"), QStringLiteral("Novembre"), QStringLiteral("Décembre")});
        c.avanceController()->setText(QStringLiteral("300001"));
        c.setFraisFournitureOptions({ifdt::fourniture(1, QStringLiteral(" Cahiers "), 25000), ifdt::fourniture(2, QStringLiteral("Tenue"), 40000),
                                     ifdt::fourniture(3, QStringLiteral("Sac"), 10000)});
        // Ids 3 and 1 are ticked in that order, yet the receipt lists Cahiers before Sac,
        // following the order of the options. Tenue is not ticked and is left out, and the spaces
        // around Cahiers are trimmed.
        c.setFraisFournitureIds({3, 1});
        c.matriculeController()->setText(QStringLiteral("MAT-1"));
        c.numeroRecuController()->setText(QStringLiteral("R-9"));
        ReceiptBranding branding;
        branding.ecoleNom = QStringLiteral("Lycée Test");
        // Matricule, receipt number and date are passed in, so the result depends on neither the
        // back end nor today's date.
        const InscriptionReceiptInputs in = InscriptionFormReceiptPrinter::buildInputs(
            c, branding, QStringLiteral("MAT-1"), QStringLiteral("R-9"), QStringLiteral("2025-10-01"));
        const QList<ReceiptDetailLine> expected{
            {100000, QStringLiteral("Avance scolarite - Octobre")},
            {100000, QStringLiteral("Avance scolarite - Novembre")},
            {100001, QStringLiteral("Avance scolarite - Décembre")},
            {25000, QString::fromUtf8("Fourniture · Cahiers")},
            {10000, QString::fromUtf8("Fourniture · Sac")}};
        QCOMPARE(in.lignesDetail, expected);
        // 100000 net registration + 300001 advance + 35000 for the two supplies gives 435001.
        QCOMPARE(in.montantTotal, std::optional<double>(100000 + 300001 + 35000));
        QCOMPARE(in.montantInscription, 100000.0);
        // The advance stands in the detail lines, not in the tuition amount, which stays 0.
        QCOMPARE(in.montantScolarite, 0.0);
        // The discount is the one on tuition, as plain digits without spaces. The 50000 between
        // gross and net registration is not part of it.
        QCOMPARE(in.remise, std::optional<QString>(QStringLiteral("200000")));
        // What remains is counted on net tuition only: 1000000 - 300001 = 699999. Registration and
        // supplies do not enter.
        QCOMPARE(in.montantRestant, std::optional<double>(1000000 - 300001));
        QCOMPARE(in.classeNom, QStringLiteral("CP1 A"));
        QCOMPARE(in.groupeNom, QStringLiteral("Salle 5"));
        QCOMPARE(in.anneeScolaire, QStringLiteral("2025-2026"));
        QCOMPARE(in.nomParent, std::optional<QString>(QStringLiteral("Mamadou Camara")));
        QCOMPARE(in.telephoneParent, std::optional<QString>(QStringLiteral("+224620000001")));
        QCOMPARE(in.branding.ecoleNom, QStringLiteral("Lycée Test"));

        // Tranches: typed amounts per tranche win over the computed split.
        c.assignModalitePaiement(QStringLiteral("tranche"));
        c.setNombreAvanceTranches(2);
        c.setFraisFournitureIds({});
        // Keys count from 1. The fees give the second tranche 300000, so the 150000 expected below
        // can only come from the typed amount.
        c.setEcheanceAmounts({{QStringLiteral("tranche_1"), 400000}, {QStringLiteral("tranche_2"), 150000}});
        c.avanceController()->setText(QStringLiteral("550000"));
        const InscriptionReceiptInputs tranches =
            InscriptionFormReceiptPrinter::buildInputs(c, branding, QString(), std::nullopt, QStringLiteral("2025-10-01"));
        const QList<ReceiptDetailLine> trancheLines{{400000, QStringLiteral("Avance scolarite - Tranche 1")},
                                                    {150000, QStringLiteral("Avance scolarite - Tranche 2")}};
        QCOMPARE(tranches.lignesDetail, trancheLines);
        // 100000 registration + 550000 advance, with no supply ticked any more.
        QCOMPARE(tranches.montantTotal, std::optional<double>(650000));
        // No number was passed, and the one still in the form's field, R-9, is not used in its
        // place.
        QVERIFY(!tranches.numeroRecu);
        // A spaced advance does not read as a number: the computed advance.
        c.avanceController()->setText(QStringLiteral("150 000"));
        // 300000 is avance_payer from the fees. The footer and the recap do read spaced digits as
        // a number.
        QCOMPARE(InscriptionFormReceiptPrinter::receiptAdvance(c), 300000.0);
    }

    // Manual numbering with no matricule prints nothing.
    void manualNumberingWithoutMatriculePrintsNothing()
    {
        ifdt::FormWorld w;
        w.fill();
        w.controller->setIsMatriculeManuel(true);
        InscriptionApiFormModal modal(w.controller.get(), QSize(1280, 800));
        InscriptionFormReceiptPrinter *printer = modal.confirmationStep()->receiptPrinter();
        int printed = 0;
        printer->setPrinter([&printed](InscriptionReceiptInputs) -> QCoro::Task<void> {
            ++printed;
            co_return;
        });
        // Branding is ready at once, so a missing print cannot be explained by a load still
        // pending.
        printer->setBrandingLoader([]() -> QCoro::Task<ReceiptBranding> { co_return ReceiptBranding(); });
        QCoro::waitFor(printer->print());
        QCOMPARE(printed, 0);
        // The print stops before a receipt number is requested, so none is used up for a receipt
        // that is not printed.
        QCOMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/inscriptions/next-numero-recu")), 0);
    }

    // The recap: pay-now amount, the class by name, "—" without fees, 24
    // tranche chips at most.
    void confirmationRecap()
    {
        ifdt::FormWorld w;
        w.fill();
        InscriptionApiController &c = *w.controller;
        c.setFraisFournitureOptions({ifdt::fourniture(1, QStringLiteral("Cahiers"), 25000)});
        c.setFraisFournitureIds({1});
        // No advance: 100000 net registration + 25000 for the supply.
        QCOMPARE(InscriptionConfirmationStep::payNowAmount(c), 125000.0);
        c.assignPayerAvance(QStringLiteral("OUI"));
        c.avanceController()->setText(QStringLiteral("150 000"));
        QCOMPARE(InscriptionConfirmationStep::recapAdvance(c), 150000.0);
        // The advance now counts too: 100000 + 150000 + 25000.
        QCOMPARE(InscriptionConfirmationStep::payNowAmount(c), 275000.0);
        c.assignModalitePaiement(QStringLiteral("tranche"));
        c.setNombreAvanceTranches(30);
        const QStringList chips = InscriptionConfirmationStep::trancheChipTexts(c);
        // Thirty tranches are set and the chips stop at 24. The first takes its 400 000 from the
        // fees, which list three tranches, so the last chip has no amount and shows a dash.
        QCOMPARE(chips.size(), 24);
        QVERIFY(chips.first().contains(QStringLiteral("400 000 FGN")));
        QVERIFY(chips.last().contains(QStringLiteral("—")));
        InscriptionConfirmationStep step(&c);
        // The step is built without the dialog here, so the test asks for each update itself.
        step.refresh();
        QStringList shown = ifdt::texts(step.content());
        QVERIFY(shown.contains(QStringLiteral("CP1 A")));
        QVERIFY(shown.contains(QStringLiteral("1 100 000 FGN")));
        QVERIFY(shown.contains(QStringLiteral("Awa Camara")));
        // Without fees the amounts have no source and turn into dashes, and the school year, which
        // also comes from the fees, loses its line.
        c.setFraisData(std::nullopt);
        step.refresh();
        shown = ifdt::texts(step.content());
        QVERIFY(shown.contains(QStringLiteral("—")));
        QVERIFY(!shown.contains(QStringLiteral("Année scolaire")));
        // The pay-now amount in edit mode is the controller's amount left to
        // collect, the one the footer lock reads.
        c.setIsEditMode(true);
        QCOMPARE(InscriptionConfirmationStep::payNowAmount(c), c.djomyAmountToCollect());
        // Without an account the name is a plain hyphen, not the long dash used for missing
        // amounts.
        QCOMPARE(InscriptionConfirmationStep::compteNom(c, std::nullopt), QStringLiteral("-"));
        // The row holds its id as a string, while the lookup below is by the number 8.
        c.setComptesJournaliers({{{QStringLiteral("id"), QStringLiteral("8")}, {QStringLiteral("nom_compte"), QStringLiteral("Caisse")},
                                  {QStringLiteral("methode_paiement"), QStringLiteral("Espèces")}}});
        QCOMPARE(InscriptionConfirmationStep::compteNom(c, 8), QStringLiteral("Caisse (Espèces)"));
    }

    // The class list: duplicates once, a kept choice named from all the
    // classes; an empty list repairs once per cycle and state of the
    // lists, then rests on "none".
    void classListAndBoundedRepair()
    {
        ifdt::FormWorld w;
        InscriptionApiController &c = *w.controller;
        c.setClasses({ifdt::classeRow(QStringLiteral("31"), QStringLiteral("7ème A"), QStringLiteral("Collège"))});
        // Two rows share id 11 and the first name wins. The chosen class 31 is not in this list,
        // so the box appends it with the name from the full list, which makes two entries.
        c.setFilteredClasses({ifdt::classeRow(QStringLiteral("11"), QStringLiteral("CP1 A")),
                              ifdt::classeRow(QStringLiteral("11"), QStringLiteral("CP1 bis"))});
        c.setSuppressFormListeners(true);
        c.setSelectedClasseId(QStringLiteral("31"));
        c.setSuppressFormListeners(false);
        InscriptionInfosStep step(&c);
        QComboBox *classe = step.combo(QStringLiteral("classe"));
        QCOMPARE(classe->count(), 2);
        QCOMPARE(classe->itemText(0), QStringLiteral("CP1 A"));
        QCOMPARE(classe->itemText(1), QStringLiteral("7ème A"));
        QCOMPARE(classe->currentData().toString(), QStringLiteral("31"));

        // No class of the cycle: one reload of the cycle's classes, which
        // finds none and announces the list again.
        c.setSuppressFormListeners(true);
        // The choice is dropped first, because a kept class would stay in the box and the list
        // would not be empty.
        c.setSelectedClasseId(std::nullopt);
        c.setSuppressFormListeners(false);
        c.setFilteredClasses({});
        QTRY_COMPARE(step.classeRepairs(), 1);
        // A repair ends by announcing a list that may still be empty, and that could start the
        // next repair without end. Three rounds of both signals, each with time for deferred work,
        // must leave the count at 1.
        for (int i = 0; i < 3; ++i) {
            Q_EMIT c.filteredClassesChanged();
            Q_EMIT c.classesChanged();
            QTest::qWait(10);
        }
        QCOMPARE(step.classeRepairs(), 1);
        QCOMPARE(classe->placeholderText(), AppTranslations::tr(QStringLiteral("inscription_form_classe_none")));
        QCOMPARE(classe->count(), 0);
        // New form data is worth one more try, and only one.
        Q_EMIT c.formDataChanged();
        QTRY_COMPARE(step.classeRepairs(), 2);
        Q_EMIT c.filteredClassesChanged();
        // Time for a second repair to show itself, if one were started.
        QTest::qWait(30);
        QCOMPARE(step.classeRepairs(), 2);
        // Another cycle is worth one more try; the college has its class.
        c.setSelectedCycle(QStringLiteral("Maternelle"));
        // "Maternelle" has no class either, so the change of cycle uses its one try and the count
        // goes from 2 to 3.
        QTRY_COMPARE(step.classeRepairs(), 3);
        c.setSelectedCycle(QStringLiteral("Collège"));
        QTRY_COMPARE(classe->count(), 1);
        // Class 31 belongs to "Collège", so the list fills without a repair and the count stays at
        // 3.
        QCOMPARE(step.classeRepairs(), 3);
    }

    // The indicator moves back only; a pending step asks nothing. The
    // information step lays its sections in a row from 960 px.
    void indicatorAndInformationLayout()
    {
        ifdt::FormWorld w;
        w.fill();
        InscriptionApiController &c = *w.controller;
        InscriptionApiFormModal modal(&c, QSize(1280, 800));
        c.setCurrentStep(1);
        modal.indicator()->node(2)->click();
        // Nothing is expected to happen, so the event loop gets time in which a wrong move could
        // appear.
        QTest::qWait(20);
        QCOMPARE(c.currentStep(), qint64(1));
        modal.indicator()->node(0)->click();
        QTRY_COMPARE(c.currentStep(), qint64(0));
        QCOMPARE(modal.visibleStep(), static_cast<QWidget *>(modal.infosStep()));

        // A step of its own rather than the dialog's, so its width can be set freely.
        InscriptionInfosStep step(&c);
        step.resize(960, 900);
        // Qt sends a hidden widget its resize only once it is shown, so the layout can be judged
        // from here on.
        step.show();
        QTRY_VERIFY(step.isRowLayout());
        QCOMPARE(step.parentSection()->width(), 380);
        // One pixel below the limit: 960 still gives a row, 959 no longer does.
        step.resize(959, 900);
        QTRY_VERIFY(!step.isRowLayout());
    }

    // Every field reports under itself; the option only for the lycée.
    void informationStepValidation()
    {
        ifdt::FormWorld w;
        InscriptionApiController &c = *w.controller;
        c.setGroupes({{{QStringLiteral("id"), QStringLiteral("5")}, {QStringLiteral("nom"), QStringLiteral("Salle 5")}}});
        InscriptionInfosStep step(&c);
        // The world is deliberately not filled. One pass reports every failing field, so errors on
        // several fields can be read after a single call.
        QVERIFY(!step.validate());
        QCOMPARE(step.fieldError(QStringLiteral("prenom")), AppTranslations::tr(QStringLiteral("inscription_form_field_required")));
        QCOMPARE(step.fieldError(QStringLiteral("classe")), AppTranslations::tr(QStringLiteral("inscription_form_classe_required")));
        QVERIFY(step.fieldError(QStringLiteral("option")).isEmpty());
        // Numbering is not manual here, so the matricule is not demanded from the user.
        QVERIFY(step.fieldError(QStringLiteral("matricule")).isEmpty());
        c.setSelectedCycle(QStringLiteral("Lycée"));
        QVERIFY(!step.validate());
        QCOMPARE(step.fieldError(QStringLiteral("option")), AppTranslations::tr(QStringLiteral("inscription_form_option_required")));
        // Spaces count as typed.
        c.elevePrenomController()->setText(QStringLiteral("  "));
        // The result is ignored because other fields are still missing; only the error under the
        // first name matters.
        step.validate();
        QVERIFY(step.fieldError(QStringLiteral("prenom")).isEmpty());
        // A known student outside edit mode: the notice, not the switch.
        c.setSelectedEleveId(QStringLiteral("42"));
        // isHidden() knows only the widget's own flag. The second half also accepts a switch that
        // disappears because a parent is hidden.
        QVERIFY(step.reinscriptionSwitch()->isHidden() || !step.reinscriptionSwitch()->isVisibleTo(&step));
        c.setIsEditMode(true);
        QVERIFY(step.reinscriptionNotice()->isHidden());
    }

    // Progress of a family's fee computations: 1 of 8 is 13 %.
    void progressRounding()
    {
        // 1 / 8 is 12.5 %, which rounds up; cutting off the decimals would give 12.
        QCOMPARE(InscriptionFeesProgressBar::percentText(1, 8), QStringLiteral("13%"));
    }

    // Draws each step at a series of widths and checks the layout at each. A failed check inside
    // the callback returns from the callback alone, so it is recorded and the remaining widths are
    // still drawn.
    void renders()
    {
        ifdt::FormWorld w;
        w.fill();
        InscriptionApiController &c = *w.controller;
        c.assignPayerAvance(QStringLiteral("OUI"));
        c.setSelectedDates({QStringLiteral("Octobre")});
        c.setSelectedEleveId(QStringLiteral("42"));
        // The selected student together with these grades makes the grades section show its panel,
        // which is checked at each width.
        EleveGrades grades;
        grades.session = QStringLiteral("1er_trimetre");
        grades.moyenneGenerale = 12.25;
        grades.classe = QVariantMap{{QStringLiteral("nom"), QStringLiteral("CP1 A")}};
        c.setEleveGrades({grades});
        // Animations move only when this clock is advanced, so the pictures do not depend on
        // timing. The current clock is global, so the previous one is kept and put back before
        // this one is destroyed.
        AnimationClock clock(AnimationClock::Mode::Manual);
        AnimationClock *previous = AnimationClock::current();
        AnimationClock::setCurrent(&clock);
        for (int step = 0; step < 3; ++step) {
            c.setCurrentStep(step);
            // A new dialog for each step, created once the step is set. It is destroyed at the end
            // of the round, while the manual clock is still the current one.
            InscriptionApiFormModal modal(&c, QSize(1280, 900));
            testsupport::renderAtWidths(&modal, QStringLiteral("inscription_form_step%1").arg(step), 900,
                                        [&modal, &clock, step](int width) {
                                            modal.setWindowSize(QSize(width, 900));
                                            // The opening fade has ended.
                                            clock.advance(400);
                                            // The fade is drawn through a graphics effect that has
                                            // to be removed when it ends; one left behind would
                                            // still affect the picture.
                                            QVERIFY(!modal.findChild<QWidget *>(QStringLiteral("inscription_form_content"))
                                                         ->graphicsEffect());
                                            QVERIFY(modal.visibleStep());
                                            QCOMPARE(modal.width(), width);
                                            QCOMPARE(modal.indicator()->currentStep(), step);
                                            QCOMPARE(modal.gradesSection()->shown(),
                                                     InscriptionGradesSection::Shown::Panel);
                                            // The footer's buttons leave the step's name room,
                                            // also on a phone.
                                            {
                                                auto *back = modal.findChild<QWidget *>(QStringLiteral("inscription_form_previous"));
                                                auto *name = modal.findChild<QWidget *>(QStringLiteral("inscription_form_footer_step"));
                                                QVERIFY(back && name);
                                                // The first step has no back button, and one of the
                                                // two may be absent at a given width; there is then
                                                // no overlap to measure.
                                                if (back->isVisible() && name->isVisible()) {
                                                    // geometry() is relative to the parent, so this
                                                    // comparison holds as long as both widgets lie in
                                                    // the same container.
                                                    QVERIFY2(back->geometry().right() < name->geometry().left(),
                                                             qPrintable(QStringLiteral("%1 px: back button over the step's name").arg(width)));
                                                    QVERIFY2(name->width() >= 40, qPrintable(QStringLiteral("step %1 at %2 px: name %3 px, back %4")
                                                        .arg(step).arg(width).arg(name->width()).arg(back->width())));
                                                }
                                            }
                                            if (step == 2) {
                                                // The pay-now bar's white text stands on its accent
                                                // band, not on the page's light tint.
                                                auto *bar = modal.findChild<InscriptionConfirmationPayNowBar *>();
                                                QVERIFY(bar);
                                                // grab() paints the bar by itself, so the band has
                                                // to come from the bar and not from the page behind
                                                // it.
                                                const QImage band = bar->grab().toImage();
                                                // One pixel is sampled at a quarter of the width and
                                                // half the height. Lightness runs from 0 to 255, so
                                                // a pale background would fail the limit of 160.
                                                QVERIFY2(band.pixelColor(band.width() / 4, band.height() / 2).lightness() < 160,
                                                         "pay-now band not painted");
                                            }
                                        });
        }
        AnimationClock::setCurrent(previous);
    }
};

// The class is declared in a source file with Q_OBJECT, so its moc output has to be included after
// it; without that the test would not link.
TAVELO_TEST(InscriptionFormDialogTest)
#include "inscription_form_dialog_test.moc"
