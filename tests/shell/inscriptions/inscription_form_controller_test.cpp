// The enrolment form's controller on a real database file and the fake back
// end: the step moves by a table of valid and invalid steps, the five
// guards with and without the keys, the parent lookup (450 ms after a
// complete number, a late answer for an older number dropped, the rules of a
// deleted last digit), the payment means (manual choice with and without a
// method, another account clearing the choice, an edited enrolment's
// account), the fee side (month and tranche selection, caps, payload, edit
// locks, supplies), overlapping fee computations keeping the later
// request's fees, and the amount collected online in edit mode.
#include "tests/shell/inscriptions/inscription_controller_access.h"
#include "tests/shell/inscriptions/inscription_controller_world.h"
#include "tests/support/feature_fixture.h"
#include "tests/support/request_clock.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/modules/inscriptions/bindings/inscription_api_binding.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/services/comptes_journaliers/compte_journalier_api_service.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/services/eleves/eleve_api_service.h"
#include "app/services/inscriptions/inscription_api_service.h"
#include "app/translations/app_translations.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace app;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;

namespace inscription_form_controller_test {

using Access = InscriptionApiControllerTestAccess;

// World signs in with these five keys unless a test passes its own list. Each of the five guards
// passes with the full list; with the first key alone, the other four guards refuse.
const QStringList kAllKeys{QStringLiteral("afficher_inscription"), QStringLiteral("créer_inscription"),
                           QStringLiteral("modifier_inscription"), QStringLiteral("supprimer_inscription"),
                           QStringLiteral("imprimer_recu")};

// One test's surroundings: a signed-in fixture, the enrolment service and the controller under
// test. The controller holds a plain pointer to the fixture's database, so it must go before the
// fixture does. The destructor resets it explicitly, and the member order, with f declared first,
// gives the same guarantee.
struct World
{
    explicit World(const QStringList &keys = kAllKeys)
    {
        // Signing in comes before the services and the controller are made, so the session and its
        // keys exist by the time a test has the rights read.
        f.signIn(keys);
        // Not started: the tests drive the loads themselves.
        service = inscription_controller_world::putInscriptionService(f, false);
        f.putService<CompteJournalierApiService>();
        f.putService<ParametreAppApiService>();
        controller = std::make_unique<InscriptionApiController>(f.database.get());
        // The service is handed over directly because most tests never call onInit. They choose
        // for themselves whether the listeners are installed, which keeps a plain setter from
        // starting requests behind their back.
        Access::setServices(*controller, service);
    }
    ~World() { controller.reset(); }

    InscriptionApiController &c() { return *controller; }

    testsupport::FeatureFixture f;
    InscriptionApiService *service = nullptr;
    std::unique_ptr<InscriptionApiController> controller;
};

// Expected messages go through the same translation table as the application, so a test compares
// by key and does not depend on the wording. The key is read as UTF-8.
QString text(const char *key)
{
    return AppTranslations::tr(QString::fromUtf8(key));
}

// The telephone is left empty on purpose of the scenario: the lookup test then shows that the
// number typed in the form survives an answer that carries none.
QJsonObject parentJson(const QString &nom, int id)
{
    return QJsonObject{{QStringLiteral("parentId"), id},          {QStringLiteral("nom"), nom},
                       {QStringLiteral("prenom"), QStringLiteral("Awa")}, {QStringLiteral("telephone"), QString()},
                       {QStringLiteral("email"), QStringLiteral("p@ecole.gn")},
                       {QStringLiteral("adresse"), QStringLiteral("Kaloum")},
                       {QStringLiteral("profession"), QStringLiteral("Commerçante")}};
}

// The parent lookup answers per national number, after `delays` ms.
void answerParents(testsupport::FakeBackend &backend, QHash<QString, int> delays)
{
    // The handler runs long after this function has returned, so it takes its own copy of the
    // delays instead of a reference.
    backend.on(QStringLiteral("GET"), QStringLiteral("/inscriptions/search-parent"),
               [delays](const testsupport::RecordedRequest &request) {
                   // The query carries the national number without +224, so the keys of the delays
                   // table must have the nine-digit form, such as 620000001.
                   const QString phone = request.query.queryItemValue(QStringLiteral("telephone"));
                   // Name and id both come from the last digit: 620000001 answers Nom-1 with id 1
                   // and 620000002 answers Nom-2 with id 2. A test can therefore tell which
                   // request an answer belongs to.
                   ScriptedAnswer answer = ScriptedAnswer::json(
                       200, Envelope().success(true).data(parentJson(QStringLiteral("Nom-") + phone.right(1),
                                                                     phone.right(1).toInt())));
                   // A number missing from the table gets a delay of 0 and is answered at once.
                   answer.withDelay(delays.value(phone, 0));
                   return answer;
               });
}

// Gross and net amounts are equal, so no discount enters the figures. With a net of 900 000 over
// nine months, one month is worth 100 000. The tranche count is given without amounts per tranche.
QJsonObject fraisJson(double net, double inscription = 50000)
{
    return QJsonObject{
        {QStringLiteral("frais_inscription"),
         QJsonObject{{QStringLiteral("montant"), inscription}, {QStringLiteral("montant_net"), inscription}}},
        {QStringLiteral("frais_scolarite"), QJsonObject{{QStringLiteral("montant"), net}, {QStringLiteral("montant_net"), net}}},
        {QStringLiteral("nombre_tranches"), 3},
        {QStringLiteral("mois_scolarite"), 9},
    };
}

// Nine school months, 900 000 net tuition in three tranches of 300 000.
void setNineMonthYear(InscriptionApiController &c)
{
    // Everything is set by hand on the controller, so the tests of caps, payloads and locks have
    // their figures without a fee answer from the back end. Form data, months and fees have to
    // agree with each other: nine months in the instance, nine names in the list.
    FormData form;
    InstanceData instance;
    instance.moisScolarite = 9;
    // This is the number of months proposed when the advance is switched back on, which is why
    // tests expect 3 after choosing OUI or returning to monthly payment.
    instance.avanceScolarite = 3;
    form.instance = instance;
    c.setFormData(form);
    QList<QVariantMap> months;
    // The names double as keys: months are selected, capped and locked by name, so the tests must
    // spell them exactly as here, accents included.
    const QStringList names{QStringLiteral("Octobre"), QStringLiteral("Novembre"), QStringLiteral("Décembre"),
                            QStringLiteral("Janvier"), QStringLiteral("Février"),  QStringLiteral("Mars"),
                            QStringLiteral("Avril"),   QStringLiteral("Mai"),      QStringLiteral("Juin")};
    for (int i = 0; i < names.size(); ++i)
        months.append({{QStringLiteral("id"), QString::number(i + 1)}, {QStringLiteral("nom"), names.at(i)}});
    c.setMoisList(months);
    FraisData frais;
    FraisDetail scolarite;
    scolarite.montant = 900000;
    scolarite.montantNet = 900000;
    frais.fraisScolarite = scolarite;
    FraisDetail inscription;
    inscription.montant = 50000;
    inscription.montantNet = 50000;
    frais.fraisInscription = inscription;
    // The three shares add up to 100 percent and the three amounts to the 900 000 net tuition. The
    // caps for tranche_1 to tranche_3 are read from these amounts, and a fourth tranche has none.
    frais.montantsTranches = QList<MontantTranche>{{33.3, 300000}, {33.3, 300000}, {33.4, 300000}};
    c.setFraisData(frais);
}

// Counts exact matches among all notices since the World was made, so successive checks in one
// test expect a running total, such as 2 and later 3.
int noticesWith(const testsupport::FakeUiPort &ui, const QString &message)
{
    int count = 0;
    for (const auto &notice : ui.notices)
        if (notice.message == message)
            ++count;
    return count;
}

} // namespace inscription_form_controller_test

namespace ifct = inscription_form_controller_test;

// Qt Test runs each private slot as a separate test, with a slot ending in _data supplying the
// rows of its namesake. Each test builds its own World or its own bare controller, and nothing is
// meant to pass from one to the next except through the global registry, which cleanup empties.
class InscriptionFormControllerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each test function and after each data row, also when the test
    // failed. The registry is a single instance shared by the process, so services left in it
    // would be found by the next test.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // ---- Start ----

    void bindingMakesTheControllerOnFirstLookup()
    {
        ifct::World w;
        // The service is already in the registry at this point. The binding must keep that
        // instance rather than replace it, which the pointer comparison below checks.
        InscriptionApiBinding().dependencies();
        QCOMPARE(ServiceRegistry::instance().findOrNull<InscriptionApiService>(), w.service);
        QVERIFY(ServiceRegistry::instance().findOrNull<CompteJournalierApiService>());
        QVERIFY(ServiceRegistry::instance().isRegistered<InscriptionApiController>());
        // The lookup itself creates the controller, since the binding has merely registered how to
        // make it. This one is separate from the controller that World owns.
        InscriptionApiController *made = ServiceRegistry::instance().findOrNull<InscriptionApiController>();
        QVERIFY(made);
        QCOMPARE(made->inscriptionApiService(), w.service);
        // Started by the registry: the rights are read.
        QTRY_VERIFY(made->canCreerInscription());
    }

    void startPicksTheViewAndInstallsTheListeners()
    {
        ifct::World w;
        // The width decides the view: 1280 gives the table and 390 does not.
        w.c().onInit(1280);
        QVERIFY(w.c().isTableView());
        QCOMPARE(w.c().eleveApiService(), ServiceRegistry::instance().findOrNull<EleveApiService>());
        // The rights are read asynchronously after onInit, so the test waits for them instead of
        // checking at once.
        QTRY_VERIFY(w.c().canModifierInscription());
        // The class has to be set before the cycle. The cycle change is what clears it, and in the
        // other order there would be nothing to clear.
        w.c().setSelectedClasseId(QStringLiteral("9"));
        w.c().setSelectedCycle(QStringLiteral("Lycée"));
        QVERIFY(!w.c().selectedClasseId()); // the cycle listener is on
        ifct::World narrow;
        narrow.c().onInit(390);
        QVERIFY(!narrow.c().isTableView());
        // A complete number would normally start the pause before a lookup. No pending search
        // after onClose shows that the telephone listener is gone or its timer no longer started.
        narrow.c().onClose();
        narrow.c().parentTelephoneController()->setText(QStringLiteral("+224620000001"));
        QVERIFY(!ifct::Access::phoneSearchPending(narrow.c()));
    }

    // ---- Steps ----

    void goToStep_data()
    {
        // The valid column holds the answer each step's validator will give, indexed by step. The
        // validated column is the exact list of steps expected to be asked, in order, so a
        // superfluous validation fails the row just as a missing one does.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("target");
        QTest::addColumn<QList<bool>>("valid");
        QTest::addColumn<int>("reached");
        QTest::addColumn<QList<int>>("validated");
        const QList<bool> allValid{true, true, true};
        // Moving from 0 to 2 asks steps 0 and 1, the ones being left. The target step is not
        // validated on arrival.
        QTest::newRow("forward past valid steps") << 0 << 2 << allValid << 2 << QList<int>{0, 1};
        QTest::newRow("invalid step 0 stays at 0") << 0 << 2 << QList<bool>{false, true, true} << 0 << QList<int>{0};
        // Step 0 passes, so the form has already advanced to 1 when step 1 refuses. It stays there
        // and does not fall back to the starting step.
        QTest::newRow("invalid step 1 stops at 1") << 0 << 2 << QList<bool>{true, false, true} << 1 << QList<int>{0, 1};
        QTest::newRow("backward validates nothing")
            << 2 << 0 << QList<bool>{false, false, false} << 0 << QList<int>{};
        QTest::newRow("staying validates nothing") << 1 << 1 << QList<bool>{false, false, false} << 1 << QList<int>{};
        // The steps run from 0 to 2. A target outside that range leaves the form where it is and
        // asks no validator, even though all of them would pass.
        QTest::newRow("3 does nothing") << 1 << 3 << allValid << 1 << QList<int>{};
        QTest::newRow("-1 does nothing") << 1 << -1 << allValid << 1 << QList<int>{};
    }
    void goToStep()
    {
        QFETCH(int, from);
        QFETCH(int, target);
        QFETCH(QList<bool>, valid);
        QFETCH(int, reached);
        QFETCH(QList<int>, validated);
        ifct::World w;
        QList<int> asked;
        // Each validator records its own step and returns the row's answer. The answer and the
        // step number are copied into the lambda because the loop variable is gone when it runs,
        // while the list of asked steps is shared by reference.
        for (int step = 0; step < 3; ++step)
            w.c().setStepValidator(step, [&asked, step, ok = valid.at(step)]() {
                asked << step;
                return ok;
            });
        // Step 1 also checks the advance selection. With NON that check passes, so the table's
        // answers alone decide the move.
        w.c().assignPayerAvance(QStringLiteral("NON"));
        // The setter places the form on the starting step without any validation, which keeps the
        // list of asked steps empty until goToStep runs.
        w.c().setCurrentStep(from);
        QCoro::waitFor(w.c().goToStep(target));
        // QCOMPARE needs both sides to have the same type, hence the cast of the int column to the
        // getter's qint64.
        QCOMPARE(w.c().currentStep(), qint64(reached));
        QCOMPARE(asked, validated);
        QVERIFY(!w.c().isValidatingStep());
    }

    void nextAndPreviousStayInside()
    {
        ifct::World w;
        // Steps 2 and 0 are the two ends: nextStep from the last one and previousStep from the
        // first one leave the step unchanged.
        w.c().setCurrentStep(2);
        QCoro::waitFor(w.c().nextStep());
        QCOMPARE(w.c().currentStep(), qint64(2));
        w.c().setCurrentStep(0);
        QCoro::waitFor(w.c().previousStep());
        QCOMPARE(w.c().currentStep(), qint64(0));
        // The validating flag is up only while a form validates.
        bool seen = false;
        // The flag is down again by the time waitFor returns, so it can be observed only from
        // inside the validator, which samples it while the step is being checked.
        w.c().setStepValidator(0, [&]() {
            seen = w.c().isValidatingStep();
            return true;
        });
        QCoro::waitFor(w.c().nextStep());
        QVERIFY(seen);
        QVERIFY(!w.c().isValidatingStep());
        QCOMPARE(w.c().currentStep(), qint64(1));
    }

    void feeStepNeedsAnAdvanceSelectionOnlyWhenPaying()
    {
        ifct::World w;
        w.c().assignPayerAvance(QStringLiteral("NON"));
        // No validator has been installed for step 1 here. A step without one counts as valid, so
        // the result comes from the advance rule alone.
        QVERIFY(w.c().validateInscriptionFormStep(1));
        w.c().assignPayerAvance(QStringLiteral("OUI"));
        // Paying an advance with no month selected is refused, and the message names months
        // because the modality has not been switched to tranches yet.
        QVERIFY(!w.c().validateInscriptionFormStep(1));
        QCOMPARE(w.f.ui.notices.last().message, ifct::text("inscription_fees_select_at_least_one_month"));
        // A modality restored with spaces and capitals reads the same.
        w.c().assignModalitePaiement(QStringLiteral(" Tranche "));
        // The count must be 0 for the refusal. The tranche message then proves that the padded,
        // capitalised modality was recognised, since the monthly branch would have given the other
        // text.
        w.c().setNombreAvanceTranches(0);
        QVERIFY(!w.c().validateFeesAvanceSelection());
        QCOMPARE(w.f.ui.notices.last().message, ifct::text("inscription_fees_select_at_least_one_tranche"));
        QCOMPARE(w.f.ui.notices.last().title, ifct::text("inscription_form_validation_error_title"));
        w.c().setNombreAvanceTranches(1);
        QVERIFY(w.c().validateFeesAvanceSelection());
    }

    // ---- Form data and reference lists ----

    void formDataFillsTheLists()
    {
        ifct::World w;
        // The lists contain entries that must not come through: a second class with id 1, a class
        // marked deleted, a second group with id 7 and a group without an id.
        const QJsonObject data{
            {QStringLiteral("classes"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("nom"), QStringLiteral("CM2 A")},
                                    {QStringLiteral("cycle"), QStringLiteral("Primaire")}},
                        QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("nom"), QStringLiteral("Doublon")},
                                    {QStringLiteral("cycle"), QStringLiteral("Primaire")}},
                        QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("nom"), QStringLiteral("6e A")},
                                    {QStringLiteral("cycle"), QStringLiteral("Collège")}},
                        QJsonObject{{QStringLiteral("id"), 3}, {QStringLiteral("nom"), QStringLiteral("CM1")},
                                    {QStringLiteral("cycle"), QStringLiteral("Primaire")},
                                    {QStringLiteral("is_deleted"), 1}}}},
            {QStringLiteral("groupes"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("nom"), QStringLiteral("A")}},
                        QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("nom"), QStringLiteral("B")}},
                        QJsonObject{{QStringLiteral("nom"), QStringLiteral("sans id")}}}},
            {QStringLiteral("mois"),
             QJsonArray{QJsonObject{{QStringLiteral("id"), 10}, {QStringLiteral("nom"), QStringLiteral("Octobre")}},
                        QJsonObject{{QStringLiteral("id"), 11}, {QStringLiteral("nom"), QStringLiteral("Novembre")}}}},
            {QStringLiteral("instance"), QJsonObject{{QStringLiteral("avance_scolarite"), 2}}},
            {QStringLiteral("nombre_tranches"), 4},
            {QStringLiteral("modalite_paiement"), QStringLiteral("tranche")},
        };
        w.f.backend.on(QStringLiteral("GET"), QStringLiteral("/inscriptions/form-data"),
                       ScriptedAnswer::json(200, Envelope().success(true).data(data)));
        // The mode comes with spaces and capitals, and isMatriculeManuel is still expected to be
        // true.
        w.f.backend.on(QStringLiteral("GET"), QStringLiteral("/config-app"),
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{
                                                     {QStringLiteral("id"), 1},
                                                     {QStringLiteral("instance_id"), 12},
                                                     {QStringLiteral("matricule_mode"), QStringLiteral("  MANUEL ")}})));
        QCoro::waitFor(w.c().loadFormData());
        // Four classes come in and two remain: the repeated id 1 and the deleted id 3 are dropped.
        // For a repeated id the first entry wins, so CM2 A stays and Doublon goes.
        QCOMPARE(w.c().classes().size(), 2);
        QCOMPARE(w.c().classes().first().value(QStringLiteral("nom")).toString(), QStringLiteral("CM2 A"));
        // The cycle in force at the start is Primaire, as after a reset. Of the two classes kept,
        // CM2 A alone belongs to it.
        QCOMPARE(w.c().filteredClasses().size(), 1);
        QCOMPARE(w.c().groupes().size(), 1);
        QCOMPARE(w.c().groupes().first().value(QStringLiteral("nom")).toString(), QStringLiteral("A"));
        QCOMPARE(w.c().moisList().size(), 2);
        // The proposed number of months comes from avance_scolarite in the instance object, while
        // the number of tranches is read from the top level of the answer.
        QCOMPARE(w.c().nombreAvanceMois(), qint64(2));
        QCOMPARE(w.c().nombreTranches(), qint64(4));
        QCOMPARE(w.c().modalitePaiement(), QStringLiteral("tranche"));
        QVERIFY(w.c().isMatriculeManuel());
        QVERIFY(!w.c().isLoadingFormData());
        QVERIFY(w.c().errorMessage().isEmpty());

        // A reload without the spinner keeps the modality chosen on screen.
        w.c().assignModalitePaiement(QStringLiteral("mois"));
        // The scripted answer still says tranche. Without the distinction between a first load and
        // a quiet reload, the user's choice of mois would be overwritten here.
        QCoro::waitFor(w.c().loadFormData(false));
        QCOMPARE(w.c().modalitePaiement(), QStringLiteral("mois"));

        // The cycle filter follows the chosen cycle.
        ifct::Access::setupListeners(w.c());
        // Class 1 belongs to Primaire, so it can't stay selected once the cycle becomes Collège.
        // It is set first to show that it gets cleared.
        w.c().setSelectedClasseId(QStringLiteral("1"));
        w.c().setSelectedCycle(QStringLiteral("Collège"));
        QVERIFY(!w.c().selectedClasseId());
        QCOMPARE(w.c().filteredClasses().size(), 1);
        // The back end sent the id as the number 2, but the controller's list holds ids as text.
        QCOMPARE(w.c().filteredClasses().first().value(QStringLiteral("id")).toString(), QStringLiteral("2"));
    }

    void dailyAccountsAreAskedOnceUnlessForced()
    {
        ifct::World w;
        w.f.backend.on(QStringLiteral("GET"), QStringLiteral("/comptes-journaliers"),
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{QJsonObject{
                                                     {QStringLiteral("id"), 5},
                                                     {QStringLiteral("nom_compte"), QStringLiteral("Caisse")},
                                                     {QStringLiteral("methode_paiement"), QStringLiteral("Espèces")}}})));
        QCoro::waitFor(w.c().loadComptesJournaliers());
        QCOMPARE(w.c().comptesJournaliers().size(), 1);
        QCOMPARE(w.c().comptesJournaliers().first().value(QStringLiteral("id")).toString(), QStringLiteral("5"));
        // The count is taken after the first load so that the later checks can be stated relative
        // to it: unchanged after a plain call, one more after a forced one.
        const int asked = w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/comptes-journaliers"));
        QCOMPARE(asked, 1);
        // An edited enrolment's account is applied by the next call.
        w.c().setPendingEditCompteJournalierId(5);
        QCoro::waitFor(w.c().loadComptesJournaliers());
        QCOMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/comptes-journaliers")), asked);
        QCOMPARE(w.c().compteJournalierInscriptionId(), std::optional<qint64>(5));
        QCOMPARE(w.c().moyenPaiementDirect(), std::optional<QString>(QStringLiteral("Espèces")));
        QCoro::waitFor(w.c().loadComptesJournaliers(true));
        QCOMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/comptes-journaliers")), asked + 1);
        QVERIFY(!w.c().isLoadingComptes());
    }

    void editDiscountWaits450ms()
    {
        ifct::World w;
        w.f.backend.on(QStringLiteral("POST"), QStringLiteral("/inscriptions/frais"),
                       ScriptedAnswer::json(200, Envelope().success(true).data(ifct::fraisJson(900000))));
        ifct::Access::setupListeners(w.c());
        // The listeners are already on, so choosing a class would start a fee computation of its
        // own. They are muted while the edited enrolment is put in place, so the one request
        // counted later can come from the discount alone.
        w.c().setSuppressFormListeners(true);
        w.c().setIsEditMode(true);
        w.c().setSelectedClasseId(QStringLiteral("5"));
        w.c().setSuppressFormListeners(false);
        // The clock is made before the typing so that the typing time and the request's arrival
        // are measured on the same scale.
        testsupport::RequestClock asked(w.f.backend, QStringLiteral("POST"), QStringLiteral("/inscriptions/frais"));
        // Three quick changes must lead to one request, because each change restarts the pause.
        // That request carries the last text, 100, and not 1 or 10.
        w.c().remiseController()->setText(QStringLiteral("1"));
        w.c().remiseController()->setText(QStringLiteral("10"));
        w.c().remiseController()->setText(QStringLiteral("100"));
        const qint64 typed = asked.now();
        // No event has been processed since the last change, so a request here would mean the
        // computation skipped the pause.
        QCOMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/inscriptions/frais")), 0);
        QTRY_COMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/inscriptions/frais")), 1);
        // Not before a pause of at least 300 ms.
        QVERIFY2(asked.arrivals().first().atMs - typed >= 300,
                 qPrintable(QString::number(asked.arrivals().first().atMs - typed)));
        QCOMPARE(w.f.backend.requestsTo(QStringLiteral("POST"), QStringLiteral("/inscriptions/frais"))
                     .first()
                     .json()
                     .toObject()
                     .value(QStringLiteral("remise"))
                     .toString(),
                 QStringLiteral("100"));
        // The request being counted does not mean its answer has been handled. The recalculated
        // flag rises later, so it is waited for.
        QTRY_VERIFY(w.c().editFraisRecalculated());
    }

    // ---- Rights ----

    void guardsRefuseWithoutTheKeys()
    {
        ifct::World w({QStringLiteral("afficher_inscription")});
        // The guards go by rights the controller has stored, so these must be refreshed from the
        // session before the guards are asked.
        QCoro::waitFor(w.c().refreshInscriptionPermissions());
        QVERIFY(w.c().ensureAfficherInscription());
        const QString refused = ifct::text("common_no_permission");
        QVERIFY(!w.c().ensureCreerInscription());
        QVERIFY(!w.c().ensureModifierInscription());
        QVERIFY(!w.c().ensureSupprimerInscription());
        QVERIFY(!w.c().ensureImprimerRecu());
        // Each refusal shows one notice: creating, modifying, deleting and printing make four. The
        // viewing guard passed and added none.
        QCOMPARE(ifct::noticesWith(w.f.ui, refused), 4);
        QCOMPARE(w.f.ui.notices.last().title, ifct::text("common_error"));
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Error);
    }

    void guardsPassWithTheKeys()
    {
        ifct::World w;
        QCoro::waitFor(w.c().refreshInscriptionPermissions());
        QVERIFY(w.c().ensureAfficherInscription());
        QVERIFY(w.c().ensureCreerInscription());
        QVERIFY(w.c().ensureModifierInscription());
        QVERIFY(w.c().ensureSupprimerInscription());
        QVERIFY(w.c().ensureImprimerRecu());
        QVERIFY(w.f.ui.notices.isEmpty());
    }

    void withoutASessionEveryGuardRefuses()
    {
        // World is not used here because it signs in. The order of declaration matters: the
        // controller goes before its database, and the database before the temporary directory
        // that holds its file.
        testsupport::FakeUiPort ui;
        testsupport::TempDir dir;
        AppDatabase database(dir.filePath(QStringLiteral("tavelo.db")));
        InscriptionApiController c(&database);
        // The right is granted by hand first, so the check after the refresh shows that it was
        // really taken back and was not merely false from the start.
        c.setCanCreerInscription(true);
        QCoro::waitFor(c.refreshInscriptionPermissions());
        QVERIFY(!c.canCreerInscription());
        QVERIFY(!c.ensureCreerInscription());
        // The single notice comes from the refused guard. Refreshing the rights without a session
        // stays silent.
        QCOMPARE(ui.notices.size(), 1);
    }

    // ---- Parent lookup ----

    void parentLookupWaits450msAfterACompleteNumber()
    {
        ifct::World w;
        ifct::answerParents(w.f.backend, {});
        ifct::Access::setupListeners(w.c());
        testsupport::RequestClock asked(w.f.backend, QStringLiteral("GET"), QStringLiteral("/inscriptions/search-parent"));
        // This has eight digits after +224, one short of a complete national number. The spaces do
        // not count.
        w.c().parentTelephoneController()->setText(QStringLiteral("+224 620 00 00 1"));
        QVERIFY(!ifct::Access::phoneSearchPending(w.c())); // not complete yet
        w.c().parentTelephoneController()->setText(QStringLiteral("+224620000001"));
        const qint64 typed = asked.now();
        QVERIFY(ifct::Access::phoneSearchPending(w.c()));
        // The lookup is pending but nothing has been sent, since the pause has not run out.
        QCOMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/inscriptions/search-parent")), 0);
        QTRY_COMPARE(w.c().parentNomController()->text(), QStringLiteral("Nom-1"));
        // Not before a pause of at least 300 ms.
        QVERIFY2(asked.arrivals().first().atMs - typed >= 300,
                 qPrintable(QString::number(asked.arrivals().first().atMs - typed)));
        QCOMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/inscriptions/search-parent")), 1);
        // The request carries the nine national digits, with +224 removed from what was typed.
        QCOMPARE(w.f.backend.requestsTo(QStringLiteral("GET"), QStringLiteral("/inscriptions/search-parent"))
                     .first()
                     .query.queryItemValue(QStringLiteral("telephone")),
                 QStringLiteral("620000001"));
        QCOMPARE(w.c().selectedParentId(), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(w.c().parentProfessionController()->text(), QStringLiteral("Commerçante"));
        // The answer's telephone is empty. The typed number stays, so filling in the parent must
        // not touch this field, which would also set off its listener again.
        QCOMPARE(w.c().parentTelephoneController()->text(), QStringLiteral("+224620000001"));
        QVERIFY(!w.c().isSearchingParent());
        QCOMPARE(w.f.ui.notices.last().title, QStringLiteral("Parent trouvé"));
    }

    void lateAnswerForAnOlderNumberIsDropped()
    {
        ifct::World w;
        // The second answer far later than the first, so that the time
        // between them is seen on a loaded machine too.
        ifct::answerParents(w.f.backend, {{QStringLiteral("620000001"), 700}, {QStringLiteral("620000002"), 4000}});
        // The number of running requests is used below as a signal, so traffic from the setup has
        // to be finished before the lookups start.
        QVERIFY(testsupport::settleNetwork());
        ifct::Access::setupListeners(w.c());
        w.c().parentTelephoneController()->setText(QStringLiteral("+224620000001"));
        // The first request must have left before the second number is typed. Otherwise the new
        // text would fall within the first one's pause, and there would be a single request and no
        // late answer to drop.
        QTRY_COMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/inscriptions/search-parent")), 1);
        w.c().parentTelephoneController()->setText(QStringLiteral("+224620000002"));
        QTRY_COMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/inscriptions/search-parent")), 2);
        // The first answer lands while the second lookup runs: ignored, and
        // the newer lookup is still searching.
        QTRY_COMPARE(testsupport::runningRequests(), 1);
        // Had the old answer been accepted, the name would read Nom-1, and had it ended the
        // search, the flag would be down although the newer lookup is still running.
        QVERIFY(w.c().isSearchingParent());
        QVERIFY(w.c().parentNomController()->text().isEmpty());
        QTRY_COMPARE(w.c().parentNomController()->text(), QStringLiteral("Nom-2"));
        QVERIFY(!w.c().isSearchingParent());
        QCOMPARE(w.c().selectedParentId(), std::optional<QString>(QStringLiteral("2")));
    }

    void deletingTheLastDigit()
    {
        ifct::World w;
        ifct::answerParents(w.f.backend, {});
        ifct::Access::setupListeners(w.c());
        w.c().parentTelephoneController()->setText(QStringLiteral("+224620000001"));
        QTRY_COMPARE(w.c().parentNomController()->text(), QStringLiteral("Nom-1"));

        // The national number alone, completed with +224, has the same key:
        // the parent stays.
        w.c().parentTelephoneController()->setText(QStringLiteral("620000001"));
        // The check follows the text change directly, with no waiting: a parent wrongly cleared
        // and then found again by a new lookup would not go unnoticed.
        QCOMPARE(w.c().parentNomController()->text(), QStringLiteral("Nom-1"));
        QCOMPARE(w.c().selectedParentId(), std::optional<QString>(QStringLiteral("1")));

        // One digit less is another number: the parent is forgotten.
        w.c().parentTelephoneController()->setText(QStringLiteral("+22462000000"));
        QVERIFY(w.c().parentNomController()->text().isEmpty());
        QVERIFY(w.c().parentEmailController()->text().isEmpty());
        QVERIFY(!w.c().selectedParentId());
        // The remembered key goes together with the parent. Otherwise typing the same complete
        // number again could look like a search already done, and the form would stay empty.
        QVERIFY(!ifct::Access::lastParentSearchKey(w.c()));

        w.c().parentTelephoneController()->setText(QStringLiteral("+224620000001"));
        QTRY_COMPARE(w.c().parentNomController()->text(), QStringLiteral("Nom-1"));
        // Emptying the field forgets the parent as well, in the same call and without a pause.
        w.c().parentTelephoneController()->setText(QString());
        QVERIFY(w.c().parentNomController()->text().isEmpty());
        QVERIFY(!w.c().selectedParentId());
    }

    void resetDropsALookupUnderWay()
    {
        ifct::World w;
        ifct::answerParents(w.f.backend, {{QStringLiteral("620000001"), 500}});
        ifct::Access::setupListeners(w.c());
        w.c().parentTelephoneController()->setText(QStringLiteral("+224620000001"));
        // The request must be on its way before the reset, so that the test covers an answer
        // coming back to an already emptied form and not just a cancelled pause.
        QTRY_COMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/inscriptions/search-parent")), 1);
        w.c().resetForm();
        QVERIFY(!w.c().isSearchingParent());
        // The checks are worth something only after the late answer has arrived. Until then an
        // empty name would prove nothing.
        QVERIFY(testsupport::settleNetwork()); // the answer has come
        QVERIFY(w.c().parentNomController()->text().isEmpty());
        QVERIFY(w.c().parentTelephoneController()->text().isEmpty());
    }

    // ---- Payment means ----

    void paymentMeansChoices()
    {
        ifct::World w;
        const QVariantMap api{{QStringLiteral("id"), 9}, {QStringLiteral("nom"), QStringLiteral("Banque")},
                              {QStringLiteral("type"), QStringLiteral("virement")}, {QStringLiteral("url"), QString()},
                              {QStringLiteral("is_default"), false}};
        // The three accounts cover the cases: 5 has a method with stray spaces and one external
        // API, 6 has neither a method nor an API, and 7 has a plain method and no API. The list
        // holds ids as text, while the selection call takes a number.
        w.c().setComptesJournaliers({
            {{QStringLiteral("id"), QStringLiteral("5")}, {QStringLiteral("nom_compte"), QStringLiteral("Caisse OM")},
             {QStringLiteral("methode_paiement"), QStringLiteral(" Orange Money ")},
             {QStringLiteral("api_externes"), QVariantList{api}}},
            {{QStringLiteral("id"), QStringLiteral("6")}, {QStringLiteral("nom_compte"), QStringLiteral("Caisse")},
             {QStringLiteral("methode_paiement"), QString()}, {QStringLiteral("api_externes"), QVariantList{}}},
            {{QStringLiteral("id"), QStringLiteral("7")}, {QStringLiteral("nom_compte"), QStringLiteral("Espèces")},
             {QStringLiteral("methode_paiement"), QStringLiteral("Espèces")},
             {QStringLiteral("api_externes"), QVariantList{}}},
        });

        // One destination account serves both parts of the payment, so the registration side and
        // the tuition side receive the same account and the same list of APIs.
        w.c().onCompteDestinationChanged(5);
        QCOMPARE(w.c().compteJournalierInscriptionId(), std::optional<qint64>(5));
        QCOMPARE(w.c().compteJournalierScolariteId(), std::optional<qint64>(5));
        QCOMPARE(w.c().apiExternesInscription().size(), 1);
        QCOMPARE(w.c().apiExternesScolarite().size(), 1);
        QCOMPARE(w.c().methodePaiementCompteDestination(), QStringLiteral("Orange Money"));

        // -1: manual, the account's method without its spaces.
        w.c().onApiExterneDestinationChanged(-1);
        QVERIFY(w.c().paiementManuelSansApi());
        // The value -1 stands for the manual entry in the dropdown. It is not the id of an API, so
        // no API is selected while it is shown.
        QCOMPARE(w.c().moyenPaiementDropdownValue(), std::optional<qint64>(-1));
        QCOMPARE(w.c().moyenPaiementDirect(), std::optional<QString>(QStringLiteral("Orange Money")));
        QVERIFY(!w.c().selectedApiExterneInscription());

        // Another account: both choices emptied, manual off.
        w.c().onCompteDestinationChanged(6);
        QVERIFY(!w.c().paiementManuelSansApi());
        QVERIFY(w.c().apiExternesInscription().isEmpty());
        QVERIFY(!w.c().moyenPaiementDirect());
        QVERIFY(!w.c().moyenPaiementDropdownValue());

        // -1 on an account without a method leaves the means empty.
        w.c().onApiExterneDestinationChanged(-1);
        // Manual mode and the payment means are separate: the mode is on although account 6 has no
        // method to copy. The user can then name one directly, as the next step does.
        QVERIFY(w.c().paiementManuelSansApi());
        QVERIFY(!w.c().moyenPaiementDirect());

        w.c().onMoyenPaiementDirectChanged(QStringLiteral("Chèque"));
        QCOMPARE(w.c().moyenPaiementDirect(), std::optional<QString>(QStringLiteral("Chèque")));

        // An edited enrolment's account, once the accounts are there.
        w.c().setPendingEditCompteJournalierId(7);
        ifct::Access::applyPendingEditCompteJournalier(w.c());
        QCOMPARE(w.c().compteJournalierInscriptionId(), std::optional<qint64>(7));
        QCOMPARE(w.c().moyenPaiementDirect(), std::optional<QString>(QStringLiteral("Espèces")));
        // The pending id is used once and then cleared, so a later load of the accounts does not
        // put the old account back over a choice made since.
        QVERIFY(!w.c().pendingEditCompteJournalierId());
    }

    // ---- Fee side ----

    void monthsCapsAndPayload()
    {
        ifct::World w;
        ifct::setNineMonthYear(w.c());
        // The monthly cap is the net tuition divided by the school months: 900 000 / 9 = 100 000.
        QCOMPARE(w.c().maxAmountForEcheance(QStringLiteral("Octobre")), 100000.0);
        QCOMPARE(w.c().maxAmountForEcheance(QStringLiteral("tranche_3")), 300000.0);
        // A tranche number beyond the list and a key whose suffix is no number both give a cap of
        // 0 instead of an error.
        QCOMPARE(w.c().maxAmountForEcheance(QStringLiteral("tranche_4")), 0.0);
        QCOMPARE(w.c().maxAmountForEcheance(QStringLiteral("tranche_x")), 0.0);

        // Starting from NON shows that selecting a month is enough to turn the advance on. The
        // month count follows the selection, so two months give 2.
        w.c().assignPayerAvance(QStringLiteral("NON"));
        QCoro::waitFor(w.c().toggleMois(QStringLiteral("Octobre")));
        QCoro::waitFor(w.c().toggleMois(QStringLiteral("Novembre")));
        QCOMPARE(w.c().payerAvance(), QStringLiteral("OUI"));
        QCOMPARE(w.c().nombreAvanceMois(), qint64(2));

        // Spaces between thousands are accepted, so the text reads as 1 500 000. It is then cut to
        // the month's cap of 100 000, and the advance field shows the capped amount.
        w.c().updateEcheanceAmount(QStringLiteral("Octobre"), QStringLiteral("1 500 000"));
        QCOMPARE(w.c().echeanceAmounts().value(QStringLiteral("Octobre")), 100000.0);
        QCOMPARE(w.c().avanceController()->text(), QStringLiteral("100000"));
        // Text that is not a number leaves the previous amount in place, whereas an empty text is
        // taken as 0.
        w.c().updateEcheanceAmount(QStringLiteral("Octobre"), QStringLiteral("douze"));
        QCOMPARE(w.c().echeanceAmounts().value(QStringLiteral("Octobre")), 100000.0);
        w.c().updateEcheanceAmount(QStringLiteral("Novembre"), QString());
        // The default of -1 tells a stored 0 from a missing entry: the month keeps its entry with
        // the value 0.
        QCOMPARE(w.c().echeanceAmounts().value(QStringLiteral("Novembre"), -1), 0.0);

        const QVariantList payload = w.c().buildEcheancesMontantsPayload();
        // Two months are selected but Novembre stands at 0, and a zero amount is left out of the
        // payload.
        QCOMPARE(payload.size(), 1);
        QCOMPARE(payload.first().toMap().value(QStringLiteral("mois")).toString(), QStringLiteral("Octobre"));
        QCOMPARE(payload.first().toMap().value(QStringLiteral("amount")).toLongLong(), 100000);

        // Refusing the advance clears everything that depends on it: the selected months, the
        // amounts and both counts. The advance field shows 0 and is not left empty.
        QCoro::waitFor(w.c().setPayerAvance(QStringLiteral("NON")));
        QVERIFY(w.c().selectedDates().isEmpty());
        QVERIFY(w.c().echeanceAmounts().isEmpty());
        QCOMPARE(w.c().nombreAvanceMois(), qint64(0));
        QCOMPARE(w.c().nombreAvanceTranches(), qint64(0));
        QCOMPARE(w.c().avanceController()->text(), QStringLiteral("0"));
        QCoro::waitFor(w.c().setPayerAvance(QStringLiteral("OUI")));
        // Switching back on does not restore the earlier two months. The counts return to their
        // starting proposal: the instance's 3 months and 1 tranche.
        QCOMPARE(w.c().nombreAvanceMois(), qint64(3));
        QCOMPARE(w.c().nombreAvanceTranches(), qint64(1));
        // A value other than OUI or NON is ignored, and the current choice stays.
        QCoro::waitFor(w.c().setPayerAvance(QStringLiteral("peut-être")));
        QCOMPARE(w.c().payerAvance(), QStringLiteral("OUI"));
    }

    void tranchesSelectionAndPayload()
    {
        ifct::World w;
        ifct::setNineMonthYear(w.c());
        QCoro::waitFor(w.c().setModalitePaiement(QStringLiteral("tranche")));
        QCOMPARE(w.c().nombreAvanceTranches(), qint64(1));
        // Tranches are chosen as a run from the first one, held as a count. Selecting the third
        // with one already chosen therefore gives 3, with the second included.
        QCoro::waitFor(w.c().toggleTranche(3));
        QCOMPARE(w.c().nombreAvanceTranches(), qint64(3));
        w.c().updateEcheanceAmount(QStringLiteral("tranche_2"), QStringLiteral("1000"));
        w.c().updateEcheanceAmount(QStringLiteral("tranche_3"), QStringLiteral("1000"));
        // Deselecting tranche 2 ends the run before it, so the count drops to 1. Tranche 3 goes
        // too, and both amounts are removed so that they can't reach the payload.
        QCoro::waitFor(w.c().toggleTranche(2));
        QCOMPARE(w.c().nombreAvanceTranches(), qint64(1));
        QVERIFY(!w.c().echeanceAmounts().contains(QStringLiteral("tranche_2")));
        QVERIFY(!w.c().echeanceAmounts().contains(QStringLiteral("tranche_3")));

        QCoro::waitFor(w.c().toggleTranche(2));
        w.c().updateEcheanceAmount(QStringLiteral("tranche_1"), QStringLiteral("400000.4"));
        // Capped at the first tranche's 300 000.
        QCOMPARE(w.c().echeanceAmounts().value(QStringLiteral("tranche_1")), 300000.0);
        // The setter stores the amount as given, without the cap that updateEcheanceAmount
        // applies. This lets the test see how the payload turns 400000.4 into the whole number
        // 400000.
        w.c().setEcheanceAmounts({{QStringLiteral("tranche_1"), 400000.4}});
        const QVariantList payload = w.c().buildEcheancesMontantsPayload();
        QCOMPARE(payload.size(), 2);
        const QVariantMap first = payload.at(0).toMap();
        QCOMPARE(first.value(QStringLiteral("tranche")).toInt(), 1);
        QCOMPARE(first.value(QStringLiteral("mois")).toString(), QStringLiteral("Tranche 1"));
        QCOMPARE(first.value(QStringLiteral("amount")).toLongLong(), 400000);
        // Tranche 2 is selected but has no stored amount, so the payload takes its full 300 000.
        QCOMPARE(payload.at(1).toMap().value(QStringLiteral("amount")).toLongLong(), 300000);

        QCoro::waitFor(w.c().setModalitePaiement(QStringLiteral("mois")));
        // Amounts are keyed by month name or by tranche, so those of one modality mean nothing in
        // the other and are dropped on the change.
        QVERIFY(w.c().echeanceAmounts().isEmpty());
        QCOMPARE(w.c().nombreAvanceMois(), qint64(3));
    }

    void editLocksPaidInstalments()
    {
        ifct::World w;
        ifct::setNineMonthYear(w.c());
        w.c().setIsEditMode(true);
        w.c().assignModalitePaiement(QStringLiteral("tranche"));
        w.c().setPaidEcheanceKeys({QStringLiteral("tranche_1"), QStringLiteral("tranche_2")});
        // The two paid tranches set a floor for the count: it may go down to 2 but not below.
        w.c().setNombreAvanceTranches(3);
        QCOMPARE(w.c().editingMinPaidTrancheCount(), 2);
        const QString locked = ifct::text("inscription_edit_echeance_already_paid_locked");
        // Deselecting tranche 2 would leave 1 and deselecting tranche 1 would leave 0, both under
        // the floor of 2. Each attempt is refused with a notice and the count stays at 3.
        QCoro::waitFor(w.c().toggleTranche(2));
        QCoro::waitFor(w.c().toggleTranche(1));
        QCOMPARE(ifct::noticesWith(w.f.ui, locked), 2);
        QCOMPARE(w.c().nombreAvanceTranches(), qint64(3));
        // Tranche 3 is not paid. Removing it leaves exactly the floor of 2, so it is allowed.
        QCoro::waitFor(w.c().toggleTranche(3));
        QCOMPARE(w.c().nombreAvanceTranches(), qint64(2));

        w.c().assignModalitePaiement(QStringLiteral("mois"));
        w.c().setPaidEcheanceKeys({QStringLiteral("Octobre")});
        w.c().setSelectedDates({QStringLiteral("Octobre"), QStringLiteral("Novembre")});
        w.c().setEcheanceAmounts({{QStringLiteral("Novembre"), 50000}});
        QCoro::waitFor(w.c().toggleMois(QStringLiteral("Octobre")));
        // The third notice adds to the two from the tranches: the same lock and message apply to a
        // paid month.
        QCOMPARE(ifct::noticesWith(w.f.ui, locked), 3);
        QCOMPARE(w.c().selectedDates().size(), 2);
        // Clearing removes the unpaid months and keeps the paid ones. Octobre had no stored
        // amount, so it receives its full 100 000, and the advance is brought in line with what
        // remains.
        w.c().clearSelectedMonths();
        QCOMPARE(w.c().selectedDates(), QStringList{QStringLiteral("Octobre")});
        QCOMPARE(w.c().echeanceAmounts().value(QStringLiteral("Octobre")), 100000.0);
        QVERIFY(!w.c().echeanceAmounts().contains(QStringLiteral("Novembre")));
        QCOMPARE(w.c().avanceController()->text(), QStringLiteral("100000"));
    }

    void suppliesSelection()
    {
        ifct::World w;
        FraisFournitureOption a;
        a.id = 1;
        a.montant = 15000;
        FraisFournitureOption b;
        b.id = 2;
        b.montant = 10000;
        // An option with id 0 can't be selected or sent as a choice, so it is dropped from the
        // catalogue. Its large amount would show up in the totals if it were kept.
        FraisFournitureOption none;
        none.id = 0;
        none.montant = 99999;
        ifct::Access::syncFraisFournitureCatalog(w.c(), true, QList<FraisFournitureOption>{a, b, none});
        QCOMPARE(w.c().fraisFournitureOptions().size(), 2);
        w.c().selectAllFraisFourniture();
        QCOMPARE(w.c().fraisFournitureIds(), (QList<qint64>{1, 2}));
        QVERIFY(w.c().payerFraisFourniture());
        // The amount is the sum of the selected options: 15 000 + 10 000 = 25 000, then 15 000
        // once the second is taken out.
        QCOMPARE(w.c().fraisFournitureMontant(), 25000.0);
        w.c().toggleFraisFournitureId(2, false);
        QCOMPARE(w.c().fraisFournitureMontant(), 15000.0);
        w.c().clearFraisFournitureSelection();
        QVERIFY(!w.c().payerFraisFourniture());
        // With nothing selected the amount goes back to the total of the options on offer, while
        // payerFraisFourniture says that none of it is being paid.
        QCOMPARE(w.c().fraisFournitureMontant(), 25000.0);
        // A choice no longer offered is dropped.
        w.c().toggleFraisFournitureId(2, true);
        // The new catalogue lacks option 2, the sole selected one. The selection becomes empty,
        // and the wish to pay for supplies is withdrawn with it.
        ifct::Access::syncFraisFournitureCatalog(w.c(), true, QList<FraisFournitureOption>{a});
        QVERIFY(w.c().fraisFournitureIds().isEmpty());
        QVERIFY(!w.c().payerFraisFourniture());
    }

    // ---- Fee computations against the back end ----

    void threeMonthsGiveTheirAdvance()
    {
        ifct::World w;
        w.f.backend.on(QStringLiteral("POST"), QStringLiteral("/inscriptions/frais"),
                       ScriptedAnswer::json(200, Envelope().success(true).data(ifct::fraisJson(900000))));
        ifct::setNineMonthYear(w.c());
        // The hand-made fees are removed while the months and the instance stay, so the figures
        // below can come only from the back end's answer.
        w.c().setFraisData(std::nullopt);
        // The listeners are not installed in this test, so the requests come from the month
        // toggles and not from the choice of class.
        w.c().setSelectedClasseId(QStringLiteral("5"));
        QCoro::waitFor(w.c().toggleMois(QStringLiteral("Octobre")));
        QCoro::waitFor(w.c().toggleMois(QStringLiteral("Novembre")));
        QCoro::waitFor(w.c().toggleMois(QStringLiteral("Décembre")));
        // Three months at 900 000 / 9 = 100 000 each make 300 000.
        QCOMPARE(w.c().avanceController()->text(), QStringLiteral("300000"));
        QCOMPARE(w.c().echeanceAmounts().value(QStringLiteral("Décembre")), 100000.0);
        // Each toggle may ask for the fees again, so the last request is the one that must carry
        // all three months.
        const QJsonObject body =
            w.f.backend.requestsTo(QStringLiteral("POST"), QStringLiteral("/inscriptions/frais")).last().json().toObject();
        QCOMPARE(body.value(QStringLiteral("nombreAvanceMois")).toInt(), 3);
        QCOMPARE(body.value(QStringLiteral("classe")).toString(), QStringLiteral("5"));
        QVERIFY(!w.c().isCalculatingFrais());
        // New enrolment: registration fee + advance.
        QCOMPARE(w.c().djomyAmountToCollect(), 350000.0);
    }

    void overlappingComputationsKeepTheLaterRequest()
    {
        ifct::World w;
        w.f.backend.on(QStringLiteral("POST"), QStringLiteral("/inscriptions/frais"),
                       [](const testsupport::RecordedRequest &request) {
                           const QString remise = request.json().toObject().value(QStringLiteral("remise")).toString();
                           // The discount in the request marks which computation it belongs to:
                           // 1000 gets 111 000 after 900 ms, and any other gets 222 000 at once.
                           // The older request is thus answered last.
                           const bool slow = remise == QStringLiteral("1000");
                           ScriptedAnswer answer = ScriptedAnswer::json(
                               200, Envelope().success(true).data(ifct::fraisJson(slow ? 111000 : 222000)));
                           answer.withDelay(slow ? 900 : 0);
                           return answer;
                       });
        w.c().assignPayerAvance(QStringLiteral("NON"));
        w.c().setSelectedClasseId(QStringLiteral("5"));
        w.c().remiseController()->setText(QStringLiteral("1000"));
        // The first computation is started but not awaited. Its task is kept so that the test can
        // later wait for its end.
        auto first = w.c().calculateFrais();
        // The first request has to be out before the field changes, so that it carries 1000 and
        // the two computations really overlap.
        QTRY_COMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/inscriptions/frais")), 1);
        w.c().remiseController()->setText(QStringLiteral("2000"));
        QCoro::waitFor(w.c().calculateFrais());
        QVERIFY(w.c().fraisData());
        QCOMPARE(w.c().fraisData()->fraisScolarite->montantNet.value_or(0), 222000.0);
        // The first request is still unanswered here. The flag follows the latest computation, so
        // it is already down.
        QVERIFY(!w.c().isCalculatingFrais());
        // Waiting for the first task makes sure its late answer has been dealt with. The fees must
        // still be 222 000 afterwards, not 111 000.
        QCoro::waitFor(std::move(first));
        QCOMPARE(w.c().fraisData()->fraisScolarite->montantNet.value_or(0), 222000.0);
        QVERIFY(!w.c().isCalculatingFrais());
    }

    void clearingTheClassDropsAComputationUnderWay()
    {
        ifct::World w;
        w.f.backend.on(QStringLiteral("POST"), QStringLiteral("/inscriptions/frais"),
                       ScriptedAnswer::json(200, Envelope().success(true).data(ifct::fraisJson(900000))).withDelay(500));
        ifct::Access::setupListeners(w.c());
        w.c().setSelectedClasseId(QStringLiteral("5"));
        // The listener starts the computation within the setter, and the flag is up before any
        // event is processed.
        QVERIFY(w.c().isCalculatingFrais());
        w.c().setSelectedClasseId(std::nullopt);
        // Clearing the class lowers the flag at once, without waiting for the request to end.
        QVERIFY(!w.c().isCalculatingFrais());
        // The request reaches the back end all the same. What is dropped is its answer, so the
        // test waits for it to come before checking that no fees were stored.
        QTRY_COMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/inscriptions/frais")), 1);
        QVERIFY(testsupport::settleNetwork()); // the answer has come
        QVERIFY(!w.c().fraisData());
    }

    void resetDropsAComputationUnderWay()
    {
        ifct::World w;
        w.f.backend.on(QStringLiteral("POST"), QStringLiteral("/inscriptions/frais"),
                       ScriptedAnswer::json(200, Envelope().success(true).data(ifct::fraisJson(900000))).withDelay(500));
        // Without listeners the class alone starts nothing, so the computation below is the single
        // one under way when the form is reset.
        w.c().setSelectedClasseId(QStringLiteral("5"));
        auto running = w.c().calculateFrais();
        QVERIFY(w.c().isCalculatingFrais());
        w.c().resetForm();
        QVERIFY(!w.c().isCalculatingFrais());
        // The task still runs to its end after the reset. Its result must leave both the fees and
        // the advance field of the emptied form alone.
        QCoro::waitFor(std::move(running));
        QVERIFY(!w.c().fraisData());
        QVERIFY(w.c().avanceController()->text().isEmpty());
    }

    // ---- Amount collected online ----

    void editCollectsWhatIsStillDue()
    {
        ifct::World w;
        ifct::setNineMonthYear(w.c());
        w.c().setIsEditMode(true);
        w.c().setEditingMontantDejaPaye(200000);
        w.c().setEditingFraisInscriptionPaye(30000);
        w.c().avanceController()->setText(QStringLiteral("300 000"));
        // The advance is read with its thousands space, and what was already paid is subtracted:
        // 300 000 - 200 000 = 100 000.
        QCOMPARE(w.c().djomyAmountToCollect(), 100000.0);
        // Type changed: the new registration fee (50 000) minus what was
        // paid (30 000) is added.
        w.c().setEditingOriginalType(QStringLiteral("reinscription"));
        // The difference is 50 000 - 30 000 = 20 000, which raises the amount to collect to 120
        // 000. The payment metadata must carry that same total.
        QCOMPARE(w.c().editInscriptionFeeDelta(), 20000.0);
        QCOMPARE(w.c().djomyAmountToCollect(), 120000.0);
        QCOMPARE(w.c().buildDjomyMetadata().value(QStringLiteral("amount")).toDouble(), 120000.0);
        // Nothing more than was paid: 0.
        w.c().avanceController()->setText(QStringLiteral("150000"));
        // With the original type equal to the current one, no registration difference is added.
        // The advance of 150 000 less the 200 000 already paid would be negative, so the amount is
        // held at 0.
        w.c().setEditingOriginalType(QStringLiteral("inscription"));
        QCOMPARE(w.c().djomyAmountToCollect(), 0.0);
        // The remainder counts what was really paid and not the smaller advance in the field: 900
        // 000 - 200 000 = 700 000.
        QCOMPARE(w.c().editProjectedRestant(), 700000.0);

        w.c().setIsEditMode(false);
        w.c().avanceController()->setText(QStringLiteral("abc"));
        // Outside edit mode earlier payments play no part. The unreadable advance counts as 0,
        // which leaves the registration fee of 50 000.
        QCOMPARE(w.c().djomyAmountToCollect(), 50000.0);
        w.c().eleveNomController()->setText(QStringLiteral(" Bah "));
        w.c().elevePrenomController()->setText(QStringLiteral("Fanta"));
        // The first name comes before the family name, and the spaces around the latter are
        // removed.
        QCOMPARE(w.c().djomyPaymentSubjectName(), QStringLiteral("Fanta Bah"));
    }

    // ---- Reset ----

    void resetReturnsToANewEnrolment()
    {
        ifct::World w;
        ifct::Access::setupListeners(w.c());
        // The fees are set after the listeners are on and before the cycle changes, so that the
        // change has something to drop.
        ifct::setNineMonthYear(w.c());
        w.c().setIsEditMode(true);
        w.c().setSelectedCycle(QStringLiteral("Lycée"));
        // A cycle change in edit mode drops the fees and the amounts.
        QVERIFY(!w.c().fraisData());
        QVERIFY(w.c().editFraisRecalculated());
        // These values give the reset something to undo: class, name, step, paid months and edit
        // mode all differ from those of a new enrolment.
        w.c().setSelectedClasseId(QStringLiteral("3"));
        w.c().eleveNomController()->setText(QStringLiteral("Bah"));
        w.c().setCurrentStep(2);
        w.c().setPaidEcheanceKeys({QStringLiteral("Octobre")});
        w.c().resetForm();
        QCOMPARE(w.c().selectedCycle(), QStringLiteral("Primaire"));
        QVERIFY(!w.c().selectedClasseId());
        QVERIFY(!w.c().isEditMode());
        // The recalculated mark was raised by the cycle change above. It belongs to the edited
        // enrolment and must not carry over to the next one.
        QVERIFY(!w.c().editFraisRecalculated());
        QVERIFY(w.c().paidEcheanceKeys().isEmpty());
        QVERIFY(w.c().eleveNomController()->text().isEmpty());
        QCOMPARE(w.c().currentStep(), qint64(0));
        QCOMPARE(w.c().payerAvance(), QStringLiteral("OUI"));
        QCOMPARE(w.c().nombreAvanceTranches(), qint64(1));
        QCOMPARE(w.c().moisList().size(), 9); // reference data kept
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in a source file
// and not in a header.
TAVELO_TEST(InscriptionFormControllerTest)
#include "inscription_form_controller_test.moc"
