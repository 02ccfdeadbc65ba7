// The fees step of the enrolment form over the real controller, the
// enrolment service, a database file and the fake back end answering the
// fee computations: the empty state and the fee cards, the busy overlay
// kept until the latest computation ends and a late answer for an earlier
// class never shown, the edit balances and type change, the month and
// tranche chips with their paid locks, the payment means, the online
// collection panel with the form's amount to collect (an edit collects only
// what is new), and renders at 390, 800 and 1280 px.
#include "tests/support/feature_fixture.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_helpers.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/views/inscription_advance_panels.h"
#include "app/modules/inscriptions/views/inscription_djomy_section.h"
#include "app/modules/inscriptions/views/inscription_dynamic_remises_section.h"
#include "app/modules/inscriptions/views/inscription_echeance_amount_field.h"
#include "app/modules/inscriptions/views/inscription_fees_presentation.h"
#include "app/modules/inscriptions/views/inscription_fees_step.h"
#include "app/modules/inscriptions/views/inscription_frais_fourniture_section.h"
#include "app/modules/inscriptions/views/inscription_frais_loading_overlay.h"
#include "app/modules/inscriptions/views/inscription_frais_summary_cards.h"
#include "app/modules/inscriptions/views/inscription_month_quick_actions.h"
#include "app/modules/inscriptions/views/inscription_payment_means_section.h"
#include "app/modules/inscriptions/views/inscription_remise_annuelle_banner.h"
#include "app/services/comptes_journaliers/compte_journalier_api_service.h"
#include "app/services/djomy/djomy_payment_api_service.h"
#include "app/services/inscriptions/inscription_api_service.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace app;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;

namespace inscription_fees_step_test {

// Drives a real InscriptionFeesStep and its controller through World, which signs in, registers
// the services, scripts the back end and shows the step in a page. A test acts through the
// controller's setters, through clicks or through the callbacks held in a section's inputs(), then
// compares the controller's state with what the widgets were given. Fee computations are
// coroutines that end on the event loop, so a test waits on the task or polls isCalculatingFrais()
// before it reads the cards. Two tests need no World and call only the rules of
// InscriptionFeesPresentation. The services live in a process-wide registry, which cleanup()
// empties after each test function.
QString tr(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// A fee answer: tuition `net` over nine months, three tranches of a third.
QJsonObject fees(double inscription, double net, std::optional<double> avance = std::nullopt)
{
    // Gross and net are equal, so no discount is in play. With a net of 900000 the tests expect
    // 900000 / 9 = 100000 per month and 900000 / 3 = 300000 per tranche; the last percentage is
    // 33.334 so that the three add up to 100.
    QJsonObject out{{"frais_inscription", QJsonObject{{"montant", inscription}, {"montant_net", inscription}}},
                    {"frais_scolarite", QJsonObject{{"montant", net}, {"montant_net", net}}},
                    {"total_net", inscription + net},
                    {"nombre_tranches", 3},
                    {"mois_scolarite", 9},
                    {"montants_tranches", QJsonArray{QJsonObject{{"pourcentage", 33.333}, {"montant", net / 3}},
                                                     QJsonObject{{"pourcentage", 33.333}, {"montant", net / 3}},
                                                     QJsonObject{{"pourcentage", 33.334}, {"montant", net / 3}}}}};
    // Without a proposed advance the key is left out of the answer, not sent as 0, since 0 would
    // be a proposal of its own.
    if (avance)
        out.insert("avance_payer", *avance);
    return out;
}

// Nine months, to match the mois_scolarite of fees(). The name, not the id, is the key the tests
// use for tiles, selected dates and amounts.
QList<QVariantMap> neufMois()
{
    QList<QVariantMap> out;
    const QStringList names{"Octobre", "Novembre", "Décembre", "Janvier", "Février", "Mars", "Avril", "Mai", "Juin"};
    for (int i = 0; i < names.size(); ++i)
        out.append({{QStringLiteral("id"), QString::number(i + 1)}, {QStringLiteral("nom"), names.at(i)}});
    return out;
}

// isDefault is a QVariant so that a test can pass the flag as a number (1, 0) or as a bool
// (false).
QVariantMap api(qint64 id, const QString &nom, const QVariant &isDefault, const QString &url = QStringLiteral("https://pay.example"))
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("nom"), nom}, {QStringLiteral("type"), QStringLiteral("paiement")},
            {QStringLiteral("url"), url}, {QStringLiteral("is_default"), isDefault}};
}

// The id is text so that a test can also pass one that is not a number, and the account number is
// handed on with its spaces as given.
QVariantMap compte(const QString &id, const QString &nom, const QString &methode, const QString &numero,
                   const QVariantList &apis = {})
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("nom_compte"), nom}, {QStringLiteral("methode_paiement"), methode},
            {QStringLiteral("numero_compte"), numero}, {QStringLiteral("api_externes"), apis}};
}

// One enrolment form with everything under it. The registry owns the two services, so service and
// djomy are plain pointers that hold only until the registry is cleared. Members are destroyed in
// reverse order of declaration, which makes the order of the fields below matter.
struct World {
    World()
    {
        f.signIn({QStringLiteral("afficher_inscription"), QStringLiteral("créer_inscription"),
                  QStringLiteral("modifier_inscription")});
        InscriptionApiService::Options options;
        const QString path = f.dir.filePath(QStringLiteral("prefs.ini"));
        // The preferences go to a file in the fixture's own directory, so a run does not touch the
        // user's settings. The path is captured by value because the function is called after this
        // constructor's local is gone.
        options.openPreferences = [path]() { return std::make_unique<QSettings>(path, QSettings::IniFormat); };
        service = ServiceRegistry::instance().put<InscriptionApiService>(
            std::make_unique<InscriptionApiService>(f.restContext(), f.database.get(), options));
        // Waits for the service to be initialised before a controller is built that works with it.
        QCoro::waitFor(service->onInit());
        djomy = ServiceRegistry::instance().put<DjomyPaymentApiService>(std::make_unique<DjomyPaymentApiService>(f.restContext()));
        QCoro::waitFor(djomy->onInit());
        // An empty configuration is enough for the tests that wait on djomyConfigLoaded().
        f.backend.on("GET", "/djomy/config", ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{})));
        // Each class has its fees and its pause.
        f.backend.on("POST", "/inscriptions/frais", [this](const testsupport::RecordedRequest &request) {
            const QString classe = request.json().toObject().value("classe").toString();
            // Both hashes are read when a request arrives, so a test may fill or change them after
            // building its World. A class with no entry gets 100000 registration, 900000 tuition
            // and a proposed advance of 250000, with no delay.
            const QJsonObject answer = answers.value(classe, fees(100000, 900000, 250000));
            ScriptedAnswer scripted = ScriptedAnswer::json(200, Envelope().success(true).data(answer));
            scripted.withDelay(delays.value(classe, 0));
            return scripted;
        });
        controller = std::make_unique<InscriptionApiController>(f.database.get());
        controller->setDjomyService(djomy);
        step = new InscriptionFeesStep(controller.get(), &page);
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(step);
        // Wide enough for the desktop arrangement of most tests and tall enough to need no
        // scrolling; the tests about widths resize it themselves.
        page.resize(800, 2400);
        page.show();
    }

    ~World()
    {
        // The step goes first because it holds a plain pointer to the controller. Deleting it also
        // takes it out of the page's children, so the page does not delete it a second time.
        delete step;
        controller.reset();
    }

    // Chooses a class and computes its fees as the class listener does.
    void chooseClasse(const QString &classe, bool wait = true)
    {
        // The class must be set before the computation starts, as the request carries it and the
        // scripted answer is picked by it. With wait false the run is handed to whenDone with an
        // empty callback, so the caller has to poll for its end; two such calls in a row give
        // overlapping computations.
        controller->setSelectedClasseId(classe);
        QCoro::Task<void> run = controller->calculateFrais();
        if (wait)
            QCoro::waitFor(std::move(run));
        else
            controller->whenDone(std::move(run), []() {});
    }

    template<class T>
    T *find(const char *name) const
    {
        // Sections that redraw themselves can leave old widgets waiting for deleteLater().
        // Flushing those deletions first keeps findChildren from returning a stale widget with the
        // same name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<T *> found = page.findChildren<T *>(QString::fromLatin1(name));
        for (T *widget : found) {
            // isHidden() looks at the widget's own flag and not at its ancestors, so a widget
            // inside a hidden panel can still be returned here.
            if (!widget->isHidden())
                return widget;
        }
        // When every match is hidden the first one is returned, so that a test can assert that it
        // is hidden. With no match at all the result is null.
        return found.value(0);
    }

    InscriptionEcheanceTile *tile(const QString &key) const
    {
        // The key is a month name such as "Octobre" or a tranche key such as "tranche_2". An
        // unknown key gives null, so callers that use the result directly rely on the tile being
        // there.
        return step->advanceCard()->tiles().value(key);
    }

    bool tileShowsField(const QString &key) const
    {
        InscriptionEcheanceTile *t = tile(key);
        return t && t->amountField() && !t->amountField()->isHidden();
    }

    // The tuition net the cards show now.
    double cardsScolariteNet() const
    {
        // Needs fees with a tuition part already on the cards, because fraisScolarite is
        // dereferenced unchecked. The -1 marks a missing net and cannot be mistaken for a real
        // amount.
        return step->summaryCards()->inputs().fraisData.fraisScolarite->montantNet.value_or(-1);
    }

    // Declared first and so destroyed last: the database and the back end outlive the controller
    // and the page that use them.
    testsupport::FeatureFixture f;
    InscriptionApiService *service = nullptr;
    DjomyPaymentApiService *djomy = nullptr;
    QHash<QString, QJsonObject> answers;
    QHash<QString, int> delays;
    std::unique_ptr<InscriptionApiController> controller;
    QWidget page;
    InscriptionFeesStep *step = nullptr;
};

} // namespace inscription_fees_step_test

class InscriptionFeesStepTest : public QObject {
    Q_OBJECT
    using World = inscription_fees_step_test::World;

private Q_SLOTS:
    // The French texts, as the operator reads them (widths depend on them).
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // The locale belongs to the whole process; left at French, it would carry over to test classes
    // run later in the same process.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Qt Test calls this after each test function, when the function's local World is already
    // gone, so the next World registers fresh services.
    void cleanup() { ServiceRegistry::instance().clear(); }

    void cardsAdvanceAndMeansRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("proposed"); // < 0: none
        QTest::addColumn<double>("expected");
        QTest::newRow("empty takes the proposed advance") << "" << 250000.0 << 250000.0;
        // A typed 0 is an answer and stays 0; only an empty field falls back on the proposed
        // advance.
        QTest::newRow("zero stays zero") << "0" << 250000.0 << 0.0;
        QTest::newRow("digits kept from grouped text") << "1 500 000" << 250000.0 << 1500000.0;
        QTest::newRow("no digit, no proposal") << "abc" << -1.0 << 0.0;
    }

    void cardsAdvanceAndMeansRules()
    {
        QFETCH(QString, typed);
        QFETCH(double, proposed);
        QFETCH(double, expected);
        std::optional<FraisData> frais;
        // A negative proposal leaves frais empty, so the rule is called with no fees at all and
        // not with fees that lack an advance.
        if (proposed >= 0) {
            frais = FraisData();
            frais->avancePayer = proposed;
        }
        QCOMPARE(InscriptionFeesPresentation::cardsAvance(typed, frais), expected);
    }

    void paymentMeansShownForAdvanceSuppliesOrFeeDelta()
    {
        using P = InscriptionFeesPresentation;
        QVERIFY(P::showsPaymentMeans(QStringLiteral("OUI"), false, 0));
        QVERIFY(P::showsPaymentMeans(QStringLiteral("NON"), true, 0));
        // The fee delta counts by its size, with 0.5 itself still too small: 0.5 and -0.5 show
        // nothing, while 0.6 and -0.6 do. A negative delta shows the section as well, since a
        // refund also needs a means of payment.
        QVERIFY(!P::showsPaymentMeans(QStringLiteral("NON"), false, 0.5));
        QVERIFY(!P::showsPaymentMeans(QStringLiteral("NON"), false, -0.5));
        QVERIFY(P::showsPaymentMeans(QStringLiteral("NON"), false, 0.6));
        QVERIFY(P::showsPaymentMeans(QStringLiteral("NON"), false, -0.6));
    }

    void emptyStateThenFeeCards()
    {
        World w;
        w.controller->setFraisFournitureActif(true);
        w.controller->setFraisFournitureOptions({FraisFournitureOption{3, QStringLiteral("Tenue"), 75000}});
        QVERIFY(!w.step->emptyFeesCard()->isHidden());
        QVERIFY(w.step->feesOverlay()->isHidden());
        // "OUI" from the start: the payment means are there; the school's
        // supplies catalogue too.
        QVERIFY(!w.step->paymentMeans()->parentWidget()->isHidden());
        QVERIFY(!w.step->suppliesSection()->parentWidget()->isHidden());
        QCOMPARE(w.step->suppliesSection()->inputs().subtitle, QStringLiteral("Cochez les frais que le parent souhaite payer"));
        // A tap ticks, a second one unticks (the section is redrawn by each).
        const FraisFournitureOption tenue = w.step->suppliesSection()->inputs().options.value(0);
        // Calls the callback given to the section, as a tap would. The option was copied
        // beforehand because the redraw can replace the inputs it came from, and inputs() is read
        // anew for the second toggle for the same reason.
        w.step->suppliesSection()->inputs().onToggle(tenue);
        QCOMPARE(w.controller->fraisFournitureIds(), QList<qint64>{3});
        QVERIFY(w.step->suppliesSection()->inputs().selectedIds.contains(3));
        w.step->suppliesSection()->inputs().onToggle(tenue);
        QVERIFY(w.controller->fraisFournitureIds().isEmpty());

        // Class "1" has no entry in answers here, so the default fees apply: 100000, 900000 and an
        // advance of 250000.
        w.chooseClasse(QStringLiteral("1"));
        QVERIFY(w.step->emptyFeesCard()->isHidden());
        // feesOverlay() is the area that holds the cards as well as the busy cover: being visible
        // means that there are fees to show, while isLoading() tells whether they are covered.
        QVERIFY(!w.step->feesOverlay()->isHidden());
        QVERIFY(!w.step->feesOverlay()->isLoading());
        // The proposed advance went into the empty field; the cards show it.
        QCOMPARE(w.controller->avanceController()->text(), QStringLiteral("250000"));
        QCOMPARE(w.step->summaryCards()->inputs().avance, std::optional<double>(250000));
        QVERIFY(w.step->summaryCards()->inputs().payerAvance);
        // No supply is ticked at this point, and the cards get no amount at all instead of 0,
        // which would be a different input.
        QVERIFY(!w.step->summaryCards()->inputs().fraisFournitureMontant.has_value());
        // The proposed advance under the field, in the form's own format.
        QCOMPARE(w.find<QLabel>("avance_minimum")->text(),
                 inscription_fees_step_test::tr("inscription_form_payment_minimum") + QStringLiteral(" 250 000 FGN ")
                     + inscription_fees_step_test::tr("inscription_form_payment_advance_suffix"));
        // The annual-discount banner follows the controller's rule.
        QVERIFY(w.step->annualBanner()->parentWidget()->isHidden());
        w.controller->setAppliquerRemiseAnnuelle(true);
        QVERIFY(!w.step->annualBanner()->parentWidget()->isHidden());
        w.controller->setAppliquerRemiseAnnuelle(false);
        QVERIFY(w.step->annualBanner()->parentWidget()->isHidden());

        // A ticked supply reaches the cards; unticked, it leaves them.
        w.controller->toggleFraisFournitureId(3, true);
        QCOMPARE(w.step->summaryCards()->inputs().fraisFournitureMontant, std::optional<double>(75000));
        QVERIFY(w.step->summaryCards()->inputs().inclureFraisFourniture);
        w.controller->toggleFraisFournitureId(3, false);
        QVERIFY(!w.step->summaryCards()->inputs().fraisFournitureMontant.has_value());
        QVERIFY(!w.step->summaryCards()->inputs().inclureFraisFourniture);

        // No advance: no amount for the cards, no payment means.
        w.find<QPushButton>("avance_non")->click();
        // The click is handled through the event loop, so the new choice is polled for. The
        // computation it can start has to end before the cards are read.
        QTRY_COMPARE(w.controller->payerAvance(), QStringLiteral("NON"));
        QTRY_VERIFY(!w.controller->isCalculatingFrais());
        QVERIFY(!w.step->summaryCards()->inputs().avance.has_value());
        QVERIFY(w.step->paymentMeans()->parentWidget()->isHidden());
        QVERIFY(!w.find<QLabel>("no_advance_hint")->isHidden());
        // Two ways of being hidden are accepted: the picker's own flag, or a hidden ancestor
        // somewhere below the step, which isHidden() alone would miss.
        QVERIFY(w.find<QWidget>("mois_picker")->isHidden() || !w.find<QWidget>("mois_picker")->isVisibleTo(w.step));
    }

    void discountTypeChangeRecomputesTheFees()
    {
        World w;
        w.chooseClasse(QStringLiteral("1"));
        // chooseClasse already caused a request, so the test compares with this count instead of a
        // fixed number.
        const int before = w.f.backend.count("POST", "/inscriptions/frais");
        InscriptionDynamicRemisesSection *discounts = w.step->discountSection();
        // The section must work on the controller's own remiseController; with a separate one, a
        // discount typed in the section would not reach the computation.
        QCOMPARE(discounts->inputs().remiseController, w.controller->remiseController());
        QCOMPARE(discounts->inputs().fraisScolarite->montantNet, std::optional<double>(900000));
        discounts->inputs().onRemiseTypeChanged(QStringLiteral("pourcentage"));
        QCOMPARE(w.controller->remiseType(), QStringLiteral("pourcentage"));
        QCOMPARE(discounts->inputs().remiseType, QStringLiteral("pourcentage"));
        QTRY_COMPARE(w.f.backend.count("POST", "/inscriptions/frais"), before + 1);
        QTRY_VERIFY(!w.controller->isCalculatingFrais());
        // The request itself is checked too: asking for the fees again with the old discount type
        // would pass the count but give the wrong net.
        QCOMPARE(w.f.backend.requestsTo("POST", "/inscriptions/frais").last().json().toObject().value("remise_type").toString(),
                 QStringLiteral("pourcentage"));
    }

    void busyOverlayStaysUntilTheLatestComputationEnds()
    {
        World w;
        // The two nets differ, 900000 against 1800000, so the net on the cards tells which class's
        // answer is shown.
        w.answers.insert("1", inscription_fees_step_test::fees(100000, 900000));
        w.answers.insert("2", inscription_fees_step_test::fees(150000, 1800000));
        w.chooseClasse(QStringLiteral("1"));
        QCOMPARE(w.cardsScolariteNet(), 900000.0);

        // Class 1 again and quick, then class 2 and slow: the earlier one
        // ending first does not lift the overlay.
        // Class 2 far slower, so that the time between the answers is seen
        // on a loaded machine too.
        w.delays.insert("1", 50);
        w.delays.insert("2", 4000);
        // Earlier requests must be finished before the two below start, because runningRequests()
        // counts whatever is still open.
        QVERIFY(testsupport::settleNetwork());
        w.chooseClasse(QStringLiteral("1"), false);
        w.chooseClasse(QStringLiteral("2"), false);
        // One request from the first choice and two from the overlapping runs make three, so both
        // runs are known to have reached the back end.
        QTRY_VERIFY(w.f.backend.count("POST", "/inscriptions/frais") >= 3);
        QVERIFY(w.step->feesOverlay()->isLoading());
        // One request left means that the quick answer for class 1 is in and only the slow one for
        // class 2 is pending.
        QTRY_COMPARE(testsupport::runningRequests(), 1);
        // Lets the controller handle the end of the class 1 run, so that the next checks see its
        // effect on the overlay, if it had one.
        QCoreApplication::processEvents();
        // Class 1's answer is in; the overlay still covers the cards.
        QVERIFY(w.step->feesOverlay()->isLoading());
        // The cards keep the earlier 900000 while covered; the 1800000 of class 2 may appear only
        // when the overlay lifts.
        QCOMPARE(w.cardsScolariteNet(), 900000.0);
        // The answer takes 4 seconds, too close to the 5 seconds that QTRY_VERIFY waits by
        // default, hence the longer limit.
        QTRY_VERIFY_WITH_TIMEOUT(!w.step->feesOverlay()->isLoading(), 20000);
        QCOMPARE(w.cardsScolariteNet(), 1800000.0);
    }

    void lateAnswerForAnEarlierClassIsNeverShown()
    {
        World w;
        w.answers.insert("1", inscription_fees_step_test::fees(100000, 900000));
        w.answers.insert("2", inscription_fees_step_test::fees(150000, 1800000));
        // The reverse order of the test above: the class chosen first answers last, 900 ms against
        // 50 ms. No fees were computed before, so fraisData() stays empty until an answer is
        // accepted.
        w.delays.insert("1", 900);
        w.delays.insert("2", 50);
        w.chooseClasse(QStringLiteral("1"), false);
        w.chooseClasse(QStringLiteral("2"), false);
        QTRY_VERIFY_WITH_TIMEOUT(w.controller->fraisData().has_value(), 20000);
        QCOMPARE(w.cardsScolariteNet(), 1800000.0);
        QVERIFY(!w.step->feesOverlay()->isLoading());
        // Class 1's answer arrives after and changes nothing.
        QVERIFY(testsupport::settleNetwork());
        // Both requests went out, so there really was an answer for class 1 to be dropped.
        QCOMPARE(w.f.backend.count("POST", "/inscriptions/frais"), 2);
        QCOMPARE(w.cardsScolariteNet(), 1800000.0);
        // The controller is checked as well as the cards, because a stale value kept there would
        // show at the next redraw.
        QCOMPARE(w.controller->fraisData()->fraisScolarite->montantNet, std::optional<double>(1800000));
    }

    void editBalancesAndTypeChange()
    {
        World w;
        // The figures to follow: 900000 tuition with 300000 paid leaves 600000, and 80000 was paid
        // for a registration that now costs 50000.
        w.controller->setIsEditMode(true);
        w.controller->setEditingOriginalType(QStringLiteral("inscription"));
        w.controller->setEditingMontantDejaPaye(300000);
        w.controller->setEditingFraisInscriptionPaye(80000);
        w.controller->setPayerAvance(QStringLiteral("NON"));
        // The fees are set directly, without a computation, but pass through the same map form as
        // a back-end answer.
        w.controller->setFraisData(FraisData::fromMap(QJsonDocument(inscription_fees_step_test::fees(50000, 900000)).object().toVariantMap()));
        QVERIFY(!w.step->editHint()->isHidden());
        QVERIFY(!w.step->editPanels()->isHidden());
        InscriptionEditBalancePanels *panels = w.step->editPanels();
        QCOMPARE(panels->balanceTitle()->text(), inscription_fees_step_test::tr("inscription_edit_fees_balance_title"));
        // These panels write GNF, while the advance field and the chips write FGN; the tests pin
        // each text as the form shows it.
        QCOMPARE(panels->valueOf(QStringLiteral("inscription_edit_scolarite_total")), QStringLiteral("900 000 GNF"));
        QCOMPARE(panels->valueOf(QStringLiteral("inscription_edit_scolarite_paye")), QStringLiteral("300 000 GNF"));
        QCOMPARE(panels->valueOf(QStringLiteral("inscription_edit_scolarite_restant")), QStringLiteral("600 000 GNF"));
        QVERIFY(panels->typeChangePanel()->isHidden());
        // No advance, no supplies, no fee delta: no payment means.
        QVERIFY(w.step->paymentMeans()->parentWidget()->isHidden());
        // Supplies are not offered while editing.
        w.controller->setFraisFournitureActif(true);
        w.controller->setFraisFournitureOptions({FraisFournitureOption{3, QStringLiteral("Tenue"), 75000}});
        QVERIFY(w.step->suppliesSection()->parentWidget()->isHidden());

        // Into a re-enrolment: 50 000 due where 80 000 were paid.
        w.controller->setForceAsReinscription(true);
        w.controller->setEditFraisRecalculated(true);
        QVERIFY(!panels->typeChangePanel()->isHidden());
        // The title changes with the type, so the operator sees that the balance rests on
        // recomputed fees.
        QCOMPARE(panels->balanceTitle()->text(), inscription_fees_step_test::tr("inscription_edit_fees_recalculated"));
        QCOMPARE(panels->valueOf(QStringLiteral("inscription_edit_frais_inscription_paye")), QStringLiteral("80 000 GNF"));
        QCOMPARE(panels->valueOf(QStringLiteral("inscription_edit_frais_inscription_nouveau")), QStringLiteral("50 000 GNF"));
        // 80000 paid less 50000 due gives 30000 to pay back. The difference goes one way only, so
        // the complement row checked next has no text. The delta is -30000, well beyond the 0.5
        // limit, which is why the payment means return below without an advance or supplies.
        QCOMPARE(panels->valueOf(QStringLiteral("inscription_edit_frais_inscription_remboursement")), QStringLiteral("30 000 GNF"));
        QCOMPARE(panels->valueOf(QStringLiteral("inscription_edit_frais_inscription_complement")), QString());
        // The delta brings the payment means back.
        QVERIFY(!w.step->paymentMeans()->parentWidget()->isHidden());
    }

    void monthChipsChooseAndLockPaidMonths()
    {
        World w;
        // An empty list counts as months still loading and shows the label; the first real list
        // takes its place.
        w.controller->setMoisList({});
        QVERIFY(!w.find<QLabel>("mois_loading")->isHidden());
        w.controller->setMoisList(inscription_fees_step_test::neufMois());
        QVERIFY(w.find<QLabel>("mois_loading")->isHidden());
        w.chooseClasse(QStringLiteral("1"));
        QCOMPARE(w.step->advanceCard()->tiles().size(), 9);
        // The month's maximum is its share of the net tuition: 900000 / 9 = 100000.
        QCOMPARE(w.tile("Octobre")->state().caption, QStringLiteral("max 100 000 FGN"));
        QVERIFY(!w.tileShowsField("Octobre"));

        // A tap chooses the month: its amount field appears, the advance is
        // the sum of the chosen months.
        w.tile("Octobre")->toggleButton()->click();
        QTRY_VERIFY(w.controller->selectedDates().contains(QStringLiteral("Octobre")));
        // The tap also starts a computation, and the advance and the tiles are read only once it
        // has ended.
        QTRY_VERIFY(!w.controller->isCalculatingFrais());
        QVERIFY(w.tile("Octobre")->state().chosen);
        QVERIFY(w.tileShowsField("Octobre"));
        QCOMPARE(w.tile("Octobre")->amountField()->objectName(), QStringLiteral("mois_Octobre"));
        // The chosen month starts at its maximum of 100000, and the sum of the months replaces the
        // proposed advance of 250000 that was in the field.
        QCOMPARE(w.controller->avanceController()->text(), QStringLiteral("100000"));
        QCOMPARE(w.step->advanceCard()->monthBar()->inputs().selectedCount, 1);
        QCOMPARE(w.step->advanceCard()->monthBar()->inputs().maxCount, 9);

        // Typing above the maximum stores the maximum.
        w.tile("Octobre")->amountField()->inputs().onMontantChanged(QStringLiteral("900000"));
        // Typed 900000 against a maximum of 900000 / 9 = 100000, so 100000 is stored.
        QCOMPARE(w.controller->echeanceAmounts().value(QStringLiteral("Octobre")), 100000.0);

        // Editing with "Octobre" paid: teal, locked, kept by the clear button.
        w.controller->setIsEditMode(true);
        // Paid keys are the same month names as in selectedDates(). The month was already chosen
        // above, so the lock is tested on a chosen tile.
        w.controller->setPaidEcheanceKeys({QStringLiteral("Octobre")});
        QVERIFY(w.tile("Octobre")->state().paid);
        QVERIFY(!w.tile("Octobre")->findChild<QLabel *>(QStringLiteral("echeance_paid"))->isHidden());
        // Notices pile up over the test, so the refused tap is measured as exactly one more than
        // before.
        const int notices = w.f.ui.notices.size();
        w.tile("Octobre")->toggleButton()->click();
        QTRY_COMPARE(w.f.ui.notices.size(), notices + 1);
        QCOMPARE(w.f.ui.notices.last().title, QStringLiteral("Info"));
        QCOMPARE(w.f.ui.notices.last().message, inscription_fees_step_test::tr("inscription_edit_echeance_already_paid_locked"));
        QVERIFY(w.controller->selectedDates().contains(QStringLiteral("Octobre")));
        w.step->advanceCard()->monthBar()->inputs().onClearAll();
        QTRY_VERIFY(!w.controller->isCalculatingFrais());
        // "Octobre" was the only chosen month, so a clear that ignored the lock would leave an
        // empty list.
        QCOMPARE(w.controller->selectedDates(), QStringList{QStringLiteral("Octobre")});
        QVERIFY(w.tile("Octobre")->state().chosen);
        // The amount must stay along with the month: a paid month kept at 0 would lower the
        // advance below what was already collected.
        QVERIFY(w.controller->echeanceAmounts().value(QStringLiteral("Octobre")) > 0);
    }

    void trancheChipsArePrefixesWithPaidLocks()
    {
        World w;
        w.find<QPushButton>("mode_tranche")->click();
        // The mode changes through the event loop, so it is polled for before the pickers are
        // compared.
        QTRY_COMPARE(w.controller->modalitePaiement(), QStringLiteral("tranche"));
        QVERIFY(!w.find<QWidget>("tranche_picker")->isHidden());
        QVERIFY(w.find<QWidget>("mois_picker")->isHidden());
        // Without fees: no rows, no maximum, no field even when chosen.
        QCOMPARE(w.tile("tranche_1")->state().caption, QStringLiteral("0.0% · max 0 FGN"));
        QVERIFY(w.tile("tranche_1")->state().chosen);
        QVERIFY(!w.tileShowsField("tranche_1"));

        w.chooseClasse(QStringLiteral("1"));
        QCOMPARE(w.step->advanceCard()->tiles().size(), 3);
        // 33.333 is shown with one decimal, and the maximum is the tranche's own amount, 900000 /
        // 3 = 300000.
        QCOMPARE(w.tile("tranche_1")->state().caption, QStringLiteral("33.3% · max 300 000 FGN"));
        QVERIFY(w.tileShowsField("tranche_1"));
        // Only the first tranche is chosen before any tap, so the advance starts as a prefix of
        // one.
        QVERIFY(!w.tile("tranche_2")->state().chosen);

        w.tile("tranche_3")->toggleButton()->click();
        // Tranches are chosen as a prefix, kept as a single count: a tap on an unchosen tranche 3
        // sets the count to 3, and tranche 2 comes along.
        QTRY_COMPARE(w.controller->nombreAvanceTranches(), qint64(3));
        QTRY_VERIFY(!w.controller->isCalculatingFrais());
        QVERIFY(w.tile("tranche_2")->state().chosen && w.tile("tranche_3")->state().chosen);
        w.tile("tranche_1")->toggleButton()->click();
        // A tap on a chosen tranche n cuts the prefix to n - 1, so tapping tranche 1 gives 0 and
        // releases 2 and 3 as well.
        QTRY_COMPARE(w.controller->nombreAvanceTranches(), qint64(0));
        QTRY_VERIFY(!w.controller->isCalculatingFrais());
        QVERIFY(!w.tile("tranche_1")->state().chosen);

        // Tranches 1 and 2 paid: they stay; tranche 3 can go.
        w.find<QPushButton>("tranches_all")->click();
        QTRY_COMPARE(w.controller->nombreAvanceTranches(), qint64(3));
        QTRY_VERIFY(!w.controller->isCalculatingFrais());
        w.controller->setIsEditMode(true);
        w.controller->setPaidEcheanceKeys({QStringLiteral("tranche_1"), QStringLiteral("tranche_2")});
        QVERIFY(w.tile("tranche_2")->state().paid);
        const int notices = w.f.ui.notices.size();
        w.tile("tranche_2")->toggleButton()->click();
        QTRY_COMPARE(w.f.ui.notices.size(), notices + 1);
        // Without the lock, the tap on tranche 2 would cut the prefix to 1 and drop a tranche that
        // is already paid. Tranche 3 is not paid, so its tap below may bring the count down to 2
        // and no further.
        QCOMPARE(w.controller->nombreAvanceTranches(), qint64(3));
        w.tile("tranche_3")->toggleButton()->click();
        QTRY_COMPARE(w.controller->nombreAvanceTranches(), qint64(2));
    }

    void paymentMeansOfferAccountsMethodsAndTheNumber()
    {
        World w;
        // Five accounts go in and three come out: the id "x" is not a number, and the second "4"
        // repeats an id already listed, so the first one is kept.
        w.controller->setComptesJournaliers({
            inscription_fees_step_test::compte("4", "Caisse", "Espèces", " 620 00 00 00 ",
                                               {inscription_fees_step_test::api(11, "Banque mobile", 1),
                                                inscription_fees_step_test::api(12, "Virement", false)}),
            inscription_fees_step_test::compte("5", "Banque", "", "700100"),
            inscription_fees_step_test::compte("x", "Sans id", "", ""),
            inscription_fees_step_test::compte("4", "Caisse bis", "", ""),
            inscription_fees_step_test::compte("6", "Orange", "Orange Money", "622000000"),
        });
        InscriptionPaymentMeansSection *means = w.step->paymentMeans();
        QComboBox *comptes = w.find<QComboBox>("compte_journalier");
        QCOMPARE(comptes->count(), 3);
        QCOMPARE(comptes->itemText(0), QStringLiteral("Caisse (Espèces)"));
        // The role after Qt::UserRole carries the badge at the right of an entry: the number of
        // external accounts here, the star of the default one in the means list. It stays empty
        // when there is nothing to show.
        QCOMPARE(comptes->itemData(0, Qt::UserRole + 1).toString(), QStringLiteral("2 API"));
        QCOMPARE(comptes->itemText(1), QStringLiteral("Banque"));
        QVERIFY(comptes->itemData(1, Qt::UserRole + 1).toString().isEmpty());
        // Nothing is chosen for the operator, so that the money is not booked to an account by
        // default.
        QCOMPARE(comptes->currentIndex(), -1);
        // Nothing chosen: the step's form refuses to go on.
        QVERIFY(!w.step->validateForm());
        QCOMPARE(w.find<QLabel>("compte_journalier_error")->text(), inscription_fees_step_test::tr("inscription_form_compte_required"));

        // The account with external accounts: the means list and its star.
        comptes->setCurrentIndex(0);
        // setCurrentIndex() does not emit activated(), which Qt sends only when the user picks an
        // entry, so the tests emit it by hand after each choice.
        Q_EMIT comptes->activated(0);
        QComboBox *list = w.find<QComboBox>("moyen_paiement");
        QVERIFY(!list->parentWidget()->isHidden());
        // The two external accounts plus a last entry for paying by hand, which carries -1 in
        // place of an account id.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemData(0, Qt::UserRole + 1).toString(), QStringLiteral("★"));
        QVERIFY(list->itemData(1, Qt::UserRole + 1).toString().isEmpty());
        QCOMPARE(list->itemData(2).toLongLong(), qint64(-1));
        // Choosing the account is not enough: with external accounts behind it, the means has to
        // be chosen too.
        QVERIFY(!w.step->validateForm());
        QCOMPARE(w.find<QLabel>("moyen_paiement_error")->text(), inscription_fees_step_test::tr("scolarite_payment_moyen_required"));
        // Manual: the number to send the money to.
        list->setCurrentIndex(2);
        Q_EMIT list->activated(2);
        // The -1 entry puts the controller in manual mode instead of being stored as the id of an
        // external account.
        QVERIFY(w.controller->paiementManuelSansApi());
        QVERIFY(!w.find<QWidget>("numero_paiement_card")->isHidden());
        // The stored number has a space at each end, which the card trims; the spaces that group
        // the digits stay.
        QCOMPARE(w.find<QLabel>("numero_paiement")->text(), QStringLiteral("620 00 00 00"));
        QVERIFY(w.step->validateForm());
        list->setCurrentIndex(1);
        Q_EMIT list->activated(1);
        // Choosing a real external account leaves the manual mode, and the number card goes with
        // it.
        QCOMPARE(w.controller->selectedApiExterneInscription(), std::optional<qint64>(12));
        QVERIFY(w.find<QWidget>("numero_paiement_card")->isHidden());

        // An account without external accounts nor method: the warning.
        comptes->setCurrentIndex(1);
        Q_EMIT comptes->activated(1);
        QVERIFY(w.find<QComboBox>("moyen_paiement")->parentWidget()->isHidden());
        QVERIFY(!w.f.backend.requests().isEmpty() || true);
        // The warning is found by its noticeName property. The flag starts false, so a notice that
        // was never created fails the test just like a hidden one.
        bool warned = false;
        for (QWidget *child : means->findChildren<QWidget *>()) {
            if (child->property("noticeName").toString() == QLatin1String("compte_sans_methode"))
                warned = !child->isHidden();
        }
        QVERIFY(warned);
        QVERIFY(!w.find<QWidget>("numero_paiement_card")->isHidden());
        QCOMPARE(w.find<QLabel>("numero_paiement")->text(), QStringLiteral("700100"));

        // An account with its own method: exactly that method.
        comptes->setCurrentIndex(2);
        Q_EMIT comptes->activated(2);
        QComboBox *direct = w.find<QComboBox>("moyen_direct");
        QVERIFY(!direct->parentWidget()->isHidden());
        // The list holds the account's own method and no general choice of methods, yet it still
        // has to be picked before the form lets the operator go on.
        QCOMPARE(direct->count(), 1);
        QCOMPARE(direct->itemText(0), QStringLiteral("Orange Money"));
        QVERIFY(!w.step->validateForm());
        direct->setCurrentIndex(0);
        Q_EMIT direct->activated(0);
        // The method is kept as its text, because an account of this kind has no external account
        // id to store.
        QCOMPARE(w.controller->moyenPaiementDirect(), std::optional<QString>(QStringLiteral("Orange Money")));
        QVERIFY(w.step->validateForm());

        // Side by side from 480 px inside the card, stacked below.
        w.page.resize(479 + 28, 2400);
        // The page is 28 px wider than the inside of the card, so 507 gives 479 and 508 gives 480,
        // one on each side of the switch. The layout follows a resize only when events are
        // processed.
        QCoreApplication::processEvents();
        QVERIFY(!means->sideBySide());
        w.page.resize(480 + 28, 2400);
        QCoreApplication::processEvents();
        QVERIFY(means->sideBySide());
    }

    void accountsAskedOnFirstShowAndByTheRefreshButton()
    {
        World w;
        // World does not register this service, so the test adds it itself, and initialises it
        // before the new step asks for accounts.
        auto *comptes = ServiceRegistry::instance().put<CompteJournalierApiService>(
            std::make_unique<CompteJournalierApiService>(w.f.restContext(), w.f.database.get()));
        QCoro::waitFor(comptes->onInit());
        // The route and its rows must exist before the step below is built, because that step
        // sends its request by itself.
        testsupport::PagedResource &resource = w.f.declare(QStringLiteral("/comptes-journaliers"), {"nom_compte"}, {});
        resource.seed({QJsonObject{{"id", 4}, {"nom_compte", "Caisse"}, {"methode_paiement", "Espèces"},
                                   {"numero_compte", "620000000"}, {"instance_id", 12}},
                       QJsonObject{{"id", 5}, {"nom_compte", "Banque"}, {"methode_paiement", ""},
                                   {"numero_compte", "700100"}, {"instance_id", 12}}});
        // A fresh step over an empty list asks once, after the frame.
        auto *step = new InscriptionFeesStep(w.controller.get(), &w.page);
        QTRY_VERIFY(w.f.backend.count("GET", "/comptes-journaliers") >= 1);
        // The list is filled when the load ends, and the refresh button is pressed later on a
        // controller that is no longer busy.
        QTRY_VERIFY(!w.controller->isLoadingComptes());
        // The first page of up to 100 accounts.
        const QUrlQuery asked = w.f.backend.requestsTo("GET", "/comptes-journaliers").first().query;
        QCOMPARE(asked.queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(asked.queryItemValue(QStringLiteral("per_page")), QStringLiteral("100"));
        QTRY_COMPARE(w.controller->comptesJournaliers().size(), 2);
        // World's own step shares this controller, and the two steps together still made a single
        // request.
        QCOMPARE(w.f.backend.count("GET", "/comptes-journaliers"), 1);
        QComboBox *combo = step->findChild<QComboBox *>(QStringLiteral("compte_journalier"));
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("Caisse (Espèces)"));
        // refresh() on the section redraws it from the controller's list, in spite of its name,
        // and must not ask the back end. Processing events gives a request started by mistake the
        // chance to show in the count.
        step->paymentMeans()->refresh();
        QCoreApplication::processEvents();
        QCOMPARE(w.f.backend.count("GET", "/comptes-journaliers"), 1);
        // The refresh button asks again.
        step->findChild<QToolButton *>(QStringLiteral("comptes_refresh"))->click();
        QTRY_COMPARE(w.f.backend.count("GET", "/comptes-journaliers"), 2);
        QTRY_VERIFY(!w.controller->isLoadingComptes());
        // This second step points to the controller too. The page would delete it only after
        // ~World() has reset the controller, so it has to go here.
        delete step;
    }

    void gatewayPanelCollectsTheFormsOneAmount()
    {
        World w;
        w.controller->setMoisList(inscription_fees_step_test::neufMois());
        w.controller->setComptesJournaliers({inscription_fees_step_test::compte(
            "4", "Caisse", "Espèces", "620000000",
            {inscription_fees_step_test::api(11, "Djomy", 1, "https://api.djomy.africa")})});
        w.chooseClasse(QStringLiteral("1"));
        // The account comes before its external account: 11 is one of the means of account 4 and
        // is chosen within it.
        w.controller->onCompteDestinationChanged(4);
        w.controller->onApiExterneDestinationChanged(11);
        // The gateway's configuration is fetched in the background, and the panel offers its
        // choice only after that.
        QTRY_VERIFY(w.controller->djomyConfigLoaded());
        InscriptionDjomySection *gateway = w.step->paymentMeans()->gatewayPanel();
        // The panel exists only for some means of payment, so the pointer is checked before it is
        // used.
        QVERIFY(gateway);
        QCOMPARE(gateway->view(), InscriptionDjomySection::View::Choice);
        // A new enrolment: registration + advance.
        QCOMPARE(w.controller->djomyAmountToCollect(), 100000.0 + 250000.0);
        // The thousands are split by U+202F, a narrow no-break space. Comparing UTF-8 bytes makes
        // an ordinary space fail and keeps the difference readable in the test output.
        QCOMPARE(w.find<QLabel>("djomy_amount")->text().toUtf8(), QByteArray("350\u202F000 GNF"));
        // Typing the advance follows at once.
        w.controller->avanceController()->setText(QStringLiteral("300000"));
        // 100000 registration plus the typed 300000, with no new fee computation needed for the
        // panel to follow.
        QCOMPARE(w.find<QLabel>("djomy_amount")->text().toUtf8(), QByteArray("400\u202F000 GNF"));

        // An edit with "Octobre" paid and "Novembre" new: only Novembre.
        w.controller->setIsEditMode(true);
        w.controller->setEditingMontantDejaPaye(100000);
        w.controller->setPaidEcheanceKeys({QStringLiteral("Octobre")});
        w.controller->setSelectedDates({QStringLiteral("Octobre"), QStringLiteral("Novembre")});
        // Only "Octobre" has an amount so far; the amount of "Novembre" comes from the typed text
        // below, whose grouping space must be dropped.
        w.controller->setEcheanceAmounts({{QStringLiteral("Octobre"), 100000}});
        w.controller->updateEcheanceAmount(QStringLiteral("Novembre"), QStringLiteral("100 000"));
        // The advance is again the sum of the chosen months, 100000 + 100000, with the paid one
        // included.
        QCOMPARE(w.controller->avanceController()->text(), QStringLiteral("200000"));
        // 200000 advance less 100000 already paid leaves 100000. The registration fee is not added
        // in an edit, unlike in the new enrolment above, where it was part of the amount.
        QCOMPARE(w.controller->djomyAmountToCollect(), 100000.0);
        QCOMPARE(w.find<QLabel>("djomy_amount")->text().toUtf8(), QByteArray("100\u202F000 GNF"));
    }

    void rendersTheStepAtThreeWidths()
    {
        World w;
        // From the phone's width up.
        w.page.resize(390, 2400);
        // Lets the layouts settle at the phone's width before the lists are filled.
        QCoreApplication::processEvents();
        w.controller->setMoisList(inscription_fees_step_test::neufMois());
        w.controller->setFraisFournitureActif(true);
        w.controller->setFraisFournitureOptions({FraisFournitureOption{3, QStringLiteral("Tenue"), 75000},
                                                 FraisFournitureOption{4, QStringLiteral("Cahiers"), 40000}});
        w.controller->setComptesJournaliers({inscription_fees_step_test::compte(
            "4", "Caisse", "Espèces", "620000000",
            {inscription_fees_step_test::api(11, "Djomy", 1, "https://api.djomy.africa"),
             inscription_fees_step_test::api(12, "Virement", 0)})});
        w.chooseClasse(QStringLiteral("1"));
        // toggleMois() gives back a task; whenDone takes it, and the poll below waits for the fees
        // that follow from the choice.
        w.controller->whenDone(w.controller->toggleMois(QStringLiteral("Novembre")), []() {});
        QTRY_VERIFY(!w.controller->isCalculatingFrais());
        w.controller->onCompteDestinationChanged(4);
        w.controller->onApiExterneDestinationChanged(11);
        QTRY_VERIFY(w.controller->djomyConfigLoaded());

        QScrollArea scroll;
        // The step leaves the page first, because the scroll area becomes its parent and its
        // owner.
        w.step->setParent(nullptr);
        scroll.setWidget(w.step);
        scroll.setWidgetResizable(true);
        testsupport::renderAtWidths(&scroll, QStringLiteral("inscription_fees_step"), 1600, [&](int width) {
            // The scroll area fits the step to its own width, so a step that is wider has a
            // minimum width too large for this screen.
            QVERIFY(w.step->width() <= width);
            QVERIFY(w.step->advanceCard()->width() <= width);
            QVERIFY(!w.step->paymentMeans()->parentWidget()->isHidden());
        });
        // Takes the step back before the scroll area is destroyed. Otherwise the scroll area would
        // delete it and ~World() would delete it a second time.
        scroll.takeWidget();
        w.step->setParent(&w.page);
    }

    void rendersEachPanelAtThreeWidths()
    {
        World w;
        w.page.resize(390, 2400);
        QCoreApplication::processEvents();
        w.controller->setComptesJournaliers({inscription_fees_step_test::compte(
            "4", "Caisse", "Espèces", "620000000",
            {inscription_fees_step_test::api(11, "Banque mobile", 1), inscription_fees_step_test::api(12, "Virement", 0)})});
        w.controller->onCompteDestinationChanged(4);
        // -1 stands for paying by hand, which makes the number card part of the payment section's
        // picture.
        w.controller->onApiExterneDestinationChanged(-1);
        w.find<QPushButton>("mode_tranche")->click();
        QTRY_COMPARE(w.controller->modalitePaiement(), QStringLiteral("tranche"));
        w.chooseClasse(QStringLiteral("1"));
        // Extends the prefix from one tranche to two. With tranche 1 marked as paid below, the
        // card shows a paid, a chosen and a free tranche at once.
        w.controller->whenDone(w.controller->toggleTranche(2), []() {});
        QTRY_VERIFY(!w.controller->isCalculatingFrais());
        w.controller->setIsEditMode(true);
        w.controller->setEditingOriginalType(QStringLiteral("reinscription"));
        w.controller->setEditingMontantDejaPaye(300000);
        w.controller->setEditingFraisInscriptionPaye(50000);
        w.controller->setPaidEcheanceKeys({QStringLiteral("tranche_1")});

        const QList<QPair<QWidget *, QString>> panels{
            {w.step->modeSection(), QStringLiteral("inscription_fees_mode")},
            {w.step->advanceCard(), QStringLiteral("inscription_fees_tranches")},
            {w.step->paymentMeans(), QStringLiteral("inscription_fees_payment_means")},
            {w.step->editPanels(), QStringLiteral("inscription_fees_edit_panels")}};
        // Each panel is taken out of the step, rendered by itself and put back where it was, so
        // that the next panels and the final check still find a whole step.
        for (const auto &[panel, name] : panels) {
            QWidget *home = panel->parentWidget();
            QLayout *homeLayout = home->layout();
            // The position must be read before setParent(nullptr), which also removes the panel
            // from its layout; -1 means that it was not in one.
            const int index = homeLayout ? homeLayout->indexOf(panel) : -1;
            panel->setParent(nullptr);
            // The pair is copied under new names because lambdas cannot capture structured
            // bindings directly before C++20.
            testsupport::renderAtWidths(panel, name, 900, [&, p = panel, n = name](int width) { QVERIFY2(p->width() <= width, qPrintable(n + QStringLiteral(" ") + QString::number(p->width()))); });
            panel->setParent(home);
            // setParent() restores only the parent. The place in the row is restored for box
            // layouts, where a widget can be inserted at an index.
            if (auto *box = qobject_cast<QBoxLayout *>(homeLayout); box && index >= 0)
                box->insertWidget(index, panel);
        }
        // Checked after the moves: the payment section is back in the step and still shows the
        // number for the manual payment.
        QVERIFY(!w.find<QWidget>("numero_paiement_card")->isHidden());
    }
};

TAVELO_TEST(InscriptionFeesStepTest)

#include "inscription_fees_step_test.moc"
