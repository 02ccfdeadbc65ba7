// The fee configuration screens: the grouped amount field (typing and
// pasting, the caret kept), the tuition form's instalments, the registration
// tab's height rule, the supplies switch put back when the back end does
// not take it, rights, and "/frais-scolarites" (three tabs) and
// "/parametres-paiement" drawn at 390, 800 and 1280 px (PNGs saved when
// TAVELO_SHOTS_DIR is set).
#include "tests/support/feature_fixture.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/core/constants/registration_fees_metrics.h"
#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/frais/bindings/frais_inscription_redirect.h"
#include "app/modules/frais/controllers/frais_controller.h"
#include "app/modules/frais/controllers/frais_fourniture_api_controller.h"
#include "app/modules/frais/controllers/parametre_frais_scolarite_api_controller.h"
#include "app/modules/frais/controllers/parametre_paiement_api_controller.h"
#include "app/modules/frais/controllers/tuition_form.h"
#include "app/modules/frais/frais_feature.h"
#include "app/modules/frais/views/frais_fourniture_widget.h"
#include "app/modules/frais/views/frais_inscription_widget.h"
#include "app/modules/frais/views/frais_view.h"
#include "app/modules/frais/views/parametres_paiement_view.h"
#include "app/services/frais_fournitures/frais_fourniture_api_service.h"
#include "app/services/parametres_frais_scolarite/parametre_frais_scolarite_api_service.h"
#include "app/services/parametres_paiement/parametre_paiement_api_service.h"
#include "app/shell/my_app.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/grouped_amount_field.h"
#include "app/widgets/responsive_list.h"
#include "app/widgets/window_overlay.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

using namespace app;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

namespace {

// The four rights on tuition fees: view, create, edit and delete. FraisWorld signs in with all of
// them unless a test passes its own list, so a test about missing rights has to name what it
// keeps.
const QStringList &allFeeKeys()
{
    static const QStringList keys{QStringLiteral("afficher_frais_scolarite"), QStringLiteral("créer_frais_scolarite"),
                                  QStringLiteral("modifier_frais_scolarite"), QStringLiteral("supprimer_frais_scolarite")};
    return keys;
}

// A tuition setting as the back end lists it. The annual amount is sent as text while the
// instalments are numbers, and the two agree: for n = 2 the amount is "902000" and the instalments
// are 300000 + 300000 + 302000. Amounts differ from row to row, which lets a search by amount find
// a single setting.
QJsonObject listedSetting(int n)
{
    return {{"id", n},
            {"classe_id", 100 + n},
            {"montant", QString::number(900000 + n * 1000)},
            {"montants_tranches", QJsonArray{300000, 300000, 300000 + n * 1000}},
            {"classe", QJsonObject{{"id", 100 + n}, {"nom", QStringLiteral("Classe %1").arg(n)}, {"cycle", "Primaire"}}},
            {"annee", QJsonObject{{"id", 2}, {"annee_precedente", 2024}, {"annee_en_cours", 2025}}},
            {"annee_id", 2},
            {"instance_id", FeatureFixture::kInstance},
            {"created_at", "2024-09-01T08:00:00.000000Z"},
            {"updated_at", "2024-09-01T08:00:00.000000Z"}};
}

// A payment parameter as the back end lists it. The name is left to the caller because the chips
// filter by it; the amount follows n, so number 1 costs 155000.
QJsonObject listedParametre(int n, const QString &nom)
{
    return {{"id", n},          {"nom", nom},
            {"montant", 150000 + n * 5000},
            {"description", QStringLiteral("Droits %1").arg(n)},
            {"annee_id", 2},    {"instance_id", FeatureFixture::kInstance},
            {"created_at", "2024-09-01T08:00:00.000000Z"},
            {"updated_at", "2024-09-01T08:00:00.000000Z"}};
}

// A supply as the back end lists it. Those whose number divides by three are inactive, so numbers
// 3 and 6 of the six seeded give the list both statuses.
QJsonObject listedFourniture(int n)
{
    return {{"id", n},  {"nom", QStringLiteral("Fourniture %1").arg(n)}, {"montant", 20000 + n * 1000},
            {"statut", n % 3 != 0}, {"annee_id", 2}, {"instance_id", FeatureFixture::kInstance},
            {"created_at", "2024-09-01T08:00:00.000000Z"}, {"updated_at", "2024-09-01T08:00:00.000000Z"}};
}

// The ground the screen tests stand on: a scripted back end with three paged resources, a
// signed-in user, the three services and a local database holding one school year and three
// classes. Building it registers no controller, so a test can choose between registerControllers()
// and the bindings of the real routes.
struct FraisWorld {
    explicit FraisWorld(const QStringList &keys = allFeeKeys())
        : settings(f.declare(QStringLiteral("/parametres-frais-scolarite"), {QStringLiteral("montant")},
                             {QStringLiteral("annee_id"), QStringLiteral("classe_id")}))
        , parametres(f.declare(QStringLiteral("/parametres-paiement"), {QStringLiteral("nom")},
                               {QStringLiteral("annee_id"), QStringLiteral("nom")}))
        , fournitures(f.declare(QStringLiteral("/frais-fournitures"), {QStringLiteral("nom")}, {QStringLiteral("annee_id")}))
    {
        // One list is reused for the three resources, so it must be emptied after each seed or the
        // next resource would also get the rows of the one before.
        QList<QJsonObject> rows;
        for (int n = 1; n <= 8; ++n)
            rows << listedSetting(n);
        settings.seed(rows);
        rows.clear();
        // Odd numbers are registration fees and even ones re-registration fees: 1, 3 and 5 against
        // 2 and 4. With the exam fee added as number 6 there are six parameters, three of which
        // pass the registration filter.
        for (int n = 1; n <= 5; ++n)
            rows << listedParametre(n, n % 2 ? QStringLiteral("frais_inscription") : QStringLiteral("frais_reinscription"));
        rows << listedParametre(6, QStringLiteral("frais_examen"));
        parametres.seed(rows);
        rows.clear();
        for (int n = 1; n <= 6; ++n)
            rows << listedFourniture(n);
        fournitures.seed(rows);
        QJsonObject fee = Envelope().success(true).data(listedParametre(1, QStringLiteral("frais_inscription"))).toJson();
        // The amount is also put beside the data, at the top level of the answer. It equals the
        // amount of parameter 1, 150000 + 5000, so both places say 155000.
        fee.insert("montant", 155000);
        f.backend.on("GET", "/parametres-paiement/frais-inscription", ScriptedAnswer::json(200, fee));
        // A successful answer with null data: no re-registration fee is set. The controller must
        // then hold no amount, which is not the same as an amount of zero.
        f.backend.on("GET", "/parametres-paiement/frais-reinscription",
                     ScriptedAnswer::json(200, Envelope().success(true).data(QJsonValue())));
        f.backend.on("GET", "/frais-fournitures/module-setting",
                     ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"is_frais_fourniture", true}})));
        f.signIn(keys);
        tuition = f.putService<ParametreFraisScolariteApiService>();
        paiement = f.putService<ParametrePaiementApiService>();
        fourniture = f.putService<FraisFournitureApiService>();
        f.startSync();
        // The database opens asynchronously; waitFor runs the event loop until the connection is
        // there, so the rows below are in place before the constructor returns.
        SqliteConnection *db = QCoro::waitFor(f.database->database());
        const QString at = QStringLiteral("2024-09-01T08:00:00.000");
        // The year's id must stay 2, the annee_id of the seeded rows. Its five instalments are
        // what the tuition controller reads as yearTranches() and what a new form starts with.
        db->execute(QStringLiteral("INSERT INTO annees (id, nom, annee_precedente, annee_en_cours, description, status, "
                                   "is_deleted, instance_id, created_at, updated_at, synced_at, sync_status, "
                                   "nombre_tranches) VALUES ('2', '2024-2025', '2024', '2025', '2024-2025', 1, 0, ?, ?, "
                                   "?, ?, 'synced', 5)"),
                    {FeatureFixture::kInstance, at, at, at});
        // Classes 101 to 103 match the classe_id of the first three settings; the tests that fill
        // in the tuition form use 101 and 102.
        for (int n = 1; n <= 3; ++n)
            db->execute(QStringLiteral("INSERT INTO classes (id, uuid, nom, cycle, instance_id, is_deleted, created_at, "
                                       "updated_at, synced_at, sync_status) VALUES (?, ?, ?, 'Primaire', ?, 0, ?, ?, ?, "
                                       "'synced')"),
                        {100 + n, QStringLiteral("c%1").arg(n), QStringLiteral("Classe %1").arg(n),
                         FeatureFixture::kInstance, at, at, at});
        // Forgets what the setup itself asked, so that the request counts of a test start from
        // zero.
        f.backend.clearRequests();
    }

    // The fee screen's controllers, as its binding registers them.
    void registerControllers()
    {
        ServiceRegistry &registry = ServiceRegistry::instance();
        frais = registry.put<FraisController>(std::make_unique<FraisController>(), RegistryOptions{false, {}});
        scolariteController = registry.put<ParametreFraisScolariteApiController>(
            std::make_unique<ParametreFraisScolariteApiController>(*tuition), RegistryOptions{false, {}});
        paiementController = registry.put<ParametrePaiementApiController>(
            std::make_unique<ParametrePaiementApiController>(*paiement), RegistryOptions{false, {}});
        fournitureController = registry.put<FraisFournitureApiController>(
            std::make_unique<FraisFournitureApiController>(*fourniture), RegistryOptions{false, {}});
        // The notices then land in f.ui, where the tests read the tone and the message of the last
        // one.
        for (ControllerBase *c : std::initializer_list<ControllerBase *>{frais, scolariteController, paiementController,
                                                                         fournitureController})
            c->setUiPort(&f.ui);
    }

    // Must stay the first member: the three references below are bound by calling declare() on it,
    // and members are initialised in the order they are declared.
    FeatureFixture f;
    testsupport::PagedResource &settings;
    testsupport::PagedResource &parametres;
    testsupport::PagedResource &fournitures;
    ParametreFraisScolariteApiService *tuition = nullptr;
    ParametrePaiementApiService *paiement = nullptr;
    FraisFournitureApiService *fourniture = nullptr;
    FraisController *frais = nullptr;
    ParametreFraisScolariteApiController *scolariteController = nullptr;
    ParametrePaiementApiController *paiementController = nullptr;
    FraisFournitureApiController *fournitureController = nullptr;
};

// Waits until a list has left Idle and Loading and its controller is no longer busy. Any other
// state ends the wait, Locked included, so the caller still has to check what was loaded.
template<class Controller>
void fraisWaitLoaded(Controller &controller)
{
    testsupport::settleUntil(
        [&controller]() {
            const ListState state = controller.state();
            return state != ListState::Idle && state != ListState::Loading && !controller.busy();
        },
        testsupport::kSettleMs);
    // A short turn of the event loop after the state has changed, for work queued behind it such
    // as updates of the widgets.
    QTest::qWait(30);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// one it is named after. Tests that need a back end build their own FraisWorld; what outlives a
// test is the service registry, emptied after each one, and the locale, set once for the whole
// class.
class FraisScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The translations are read from the source tree, so the tests do not depend on the
        // directory they are started from. Both they and the locale must be set before the first
        // widget is built.
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // The locale is a process-wide singleton, so it is put back to unset for whatever runs after
    // this class.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Runs after each test and after each data row, also when a check failed, so controllers
    // registered by one never reach the next.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // One edit of the amount field: what it shows, where the caret goes,
    // the amount it holds.
    void amountFieldRegroups_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("shown");
        // The expected caret stays behind the same number of digits, not at the same index. In the
        // first row four digits precede it, 1, 3, 5 and 7; in "13 570 000" the fourth digit ends
        // at index 5.
        QTest::addColumn<int>("caretAfter");
        // Here -1 means that the field holds no amount, since a table column cannot be left out;
        // the test turns an empty value into -1 before comparing.
        QTest::addColumn<qint64>("value");
        // "1 350 000", caret after "135", then 7.
        QTest::newRow("digit typed in the middle") << "1 3570 000" << 5 << "13 570 000" << 5 << qint64(13570000);
        QTest::newRow("pasted with dots") << "1.350.000" << 9 << "1 350 000" << 9 << qint64(1350000);
        // The new separator falls before the caret, so the caret moves from 4 to 5 and stays at
        // the end of the text.
        QTest::newRow("fourth digit at the end") << "1350" << 4 << "1 350" << 5 << qint64(1350);
        // Deleting the 1 of "1 350 000" leaves a leading separator. It is dropped, and the caret
        // stays at 0 instead of going below it.
        QTest::newRow("first digit deleted") << " 350 000" << 0 << "350 000" << 0 << qint64(350000);
        QTest::newRow("already grouped") << "950" << 3 << "950" << 3 << qint64(950);
        // Text that is not a number is left exactly as typed, caret included; it just carries no
        // amount.
        QTest::newRow("letters stay, no amount") << "12a" << 3 << "12a" << 3 << qint64(-1);
        QTest::newRow("emptied") << "" << 0 << "" << 0 << qint64(-1);
    }
    void amountFieldRegroups()
    {
        QFETCH(QString, typed);
        QFETCH(int, caret);
        QFETCH(QString, shown);
        QFETCH(int, caretAfter);
        QFETCH(qint64, value);
        // regroup() needs no widget: text and caret go in, and new text, new caret and an optional
        // amount come out. That is why the edge cases are tested here and the keyboard test can
        // stay short.
        const GroupedAmountField::Edit edit = GroupedAmountField::regroup(typed, caret);
        QCOMPARE(edit.text, shown);
        QCOMPARE(edit.caret, caretAfter);
        QCOMPARE(edit.value ? edit.value->francs() : qint64(-1), value);
    }

    // The same through the keyboard: the real caret follows.
    void amountFieldKeepsTheCaret()
    {
        GroupedAmountField field;
        field.setValue(Money::fromFrancs(1350000));
        QCOMPARE(field.text(), QStringLiteral("1 350 000"));
        // Index 4 of "1 350 000" lies just after the 5, behind three digits. Typing 7 gives "1
        // 3570 000" with the caret at 5, the first row of the table above.
        field.setCursorPosition(4);
        QTest::keyClicks(&field, QStringLiteral("7"));
        QCOMPARE(field.text(), QStringLiteral("13 570 000"));
        QCOMPARE(field.cursorPosition(), 5);
        QCOMPARE(field.value()->francs(), qint64(13570000));
        field.selectAll();
        // The keys arrive one at a time, so the text changes step by step, whereas the table's row
        // with dots gives the whole text at once. Both must end with the same text and caret.
        QTest::keyClicks(&field, QStringLiteral("1.350.000"));
        QCOMPARE(field.text(), QStringLiteral("1 350 000"));
        QCOMPARE(field.cursorPosition(), 9);
    }

    // The tuition form: the annual amount is the instalments' sum once it
    // is at least one franc; only the fields shown count; editing keeps
    // every instalment of the setting.
    void instalmentSums_data()
    {
        // The number of fields asked for is kept between one and six: the rows expect 0 to leave
        // one field and 9 to leave six.
        QTest::addColumn<int>("fields");
        QTest::addColumn<QList<qint64>>("typed");
        QTest::addColumn<QList<qint64>>("collected");
        QTest::addColumn<qint64>("annual");
        QTest::newRow("three instalments") << 3 << QList<qint64>{500000, 450000, 400000}
                                           << QList<qint64>{500000, 450000, 400000} << qint64(1350000);
        QTest::newRow("a field left at zero") << 3 << QList<qint64>{500000, 0, 250000}
                                              << QList<qint64>{500000, 0, 250000} << qint64(750000);
        // A sum of zero does not replace the annual amount: no instalment is collected and the
        // 2850000 entered by hand stays.
        QTest::newRow("only zeros: the typed amount") << 3 << QList<qint64>{0, 0, 0} << QList<qint64>() << qint64(2850000);
        QTest::newRow("six typed, two shown") << 2 << QList<qint64>{100, 200, 300, 400, 500, 600}
                                              << QList<qint64>{100, 200} << qint64(300);
        QTest::newRow("none asked: one field") << 0 << QList<qint64>{700} << QList<qint64>{700} << qint64(700);
        QTest::newRow("nine asked: six fields") << 9 << QList<qint64>{1, 1, 1, 1, 1, 1}
                                                << QList<qint64>{1, 1, 1, 1, 1, 1} << qint64(6);
    }
    // Types into the full set of fields first and then cuts the form down to the row's number of
    // fields, to show that values typed in fields no longer shown are left out of both the list
    // and the sum.
    void instalmentSums()
    {
        QFETCH(int, fields);
        QFETCH(QList<qint64>, typed);
        QFETCH(QList<qint64>, collected);
        QFETCH(qint64, annual);
        TuitionForm form;
        // All fields are opened before typing, so that each typed value has a field to go to
        // whatever number the row asks for later.
        form.setNombreTranches(TuitionForm::kMaxTranches);
        // Entered before the instalments, so a sum of at least one franc takes its place, while a
        // row of zeros leaves it as it is.
        form.setMontant(Money::fromFrancs(2850000));
        for (int i = 0; i < typed.size(); ++i)
            form.setTranche(i, Money::fromFrancs(typed.at(i)));
        form.setNombreTranches(fields);
        QCOMPARE(form.collectedTranches(), collected);
        // Setting the first instalment again to its own value makes the form add up the fields now
        // shown. With six typed and two shown, the sum goes from 2100 to 300. With nothing
        // collected there is no first value, and the amount entered by hand must stay.
        if (!collected.isEmpty())
            form.setTranche(0, Money::fromFrancs(collected.first()));
        QCOMPARE(form.montant()->francs(), annual);
    }
    // Cutting a setting down to the year's number of instalments would lose money on the next
    // save: with three of the five kept, 1500000 would become 900000.
    void editingKeepsEveryInstalment()
    {
        ParametreFraisScolarite setting;
        setting.id = QStringLiteral("9");
        setting.classeId = 101;
        setting.montant = QStringLiteral("1500000");
        setting.montantsTranches = {300000, 300000, 300000, 300000, 300000};
        TuitionForm form;
        // The year asks for three: the setting's five stay.
        form.fill(setting, 3);
        QCOMPARE(form.nombreTranches(), 5);
        QCOMPARE(form.collectedTranches(), setting.montantsTranches);
        // The setting carries its id as text; the form gives it as a number.
        QCOMPARE(*form.editingId(), qint64(9));
        // Clearing leaves edit mode and goes back to the number of instalments asked for by the
        // year, not the five of the setting edited before.
        form.clear(3);
        QVERIFY(!form.editing());
        QCOMPARE(form.nombreTranches(), 3);
        QVERIFY(form.collectedTranches().isEmpty());
    }

    // The registration tab is laid out by its height.
    void registrationHeightRule_data()
    {
        // The expected limits fit 42 percent of the height, kept between 120 and 260: 400 gives
        // 168 and 500 gives 210, while 800 would give 336 and is held at 260, and 250 would give
        // 105 and is raised to 120. The header is compact at 400 and no longer at 500.
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("compact");
        QTest::newRow("800") << 800 << 260 << false;
        QTest::newRow("400") << 400 << 168 << true;
        QTest::newRow("250") << 250 << 120 << true;
        QTest::newRow("500") << 500 << 210 << false;
    }
    void registrationHeightRule()
    {
        QFETCH(int, height);
        QFETCH(int, limit);
        QFETCH(bool, compact);
        // The rule is checked by itself first, then through the widget, so a failure tells whether
        // the numbers or their use in the tab went wrong.
        QCOMPARE(RegistrationFeesMetrics::topLimit(height), limit);
        QCOMPARE(RegistrationFeesMetrics::compact(height), compact);
        FraisWorld w;
        w.registerControllers();
        // Declared after the world, so it is destroyed first and does not outlive the controller
        // it refers to.
        FraisInscriptionWidget tab(*w.paiementController);
        tab.applyHeight(height);
        QCOMPARE(tab.topPart()->maximumHeight(), limit);
        QCOMPARE(tab.compactHeader(), compact);
    }

    // The tuition controller saves what the form holds; a setting kept
    // locally is told in orange, a refusal in red and stays in the form.
    void tuitionSaveTones()
    {
        FraisWorld w;
        w.registerControllers();
        ParametreFraisScolariteApiController &c = *w.scolariteController;
        c.open();
        fraisWaitLoaded(c);
        // Nobody chose a year: opening the controller selected the one in the local database, and
        // its five instalments size the new form.
        QCOMPARE(c.selectedAnneeId(), std::optional<qint64>(2));
        QCOMPARE(c.yearTranches(), 5);
        c.startCreate();
        QCOMPARE(c.form().nombreTranches(), 5);
        // The form has neither class nor amount yet, so save() refuses at once and returns false.
        QVERIFY(!c.save());
        c.form().setClasseId(101);
        c.form().setTranche(0, Money::fromFrancs(600000));
        c.form().setTranche(1, Money::fromFrancs(400000));
        w.f.goOffline();
        // True means that the save has started, not that it succeeded. The outcome comes later,
        // once the controller is no longer busy, as the tone of a notice.
        QVERIFY(c.save());
        QTest::qWaitFor([&c]() { return !c.busy(); }, 20000);
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Warning);
        SqliteConnection *db = QCoro::waitFor(w.f.database->database());
        // A setting not yet known to the back end has a negative id, which sets it apart from the
        // eight seeded ones. Its amount is the sum of the two instalments, 600000 + 400000.
        QCOMPARE(db->queryValue("SELECT montant FROM parametre_frais_scolarite WHERE id < 0").toString(),
                 QStringLiteral("1000000"));
        // The year was never entered in the form; it comes from the controller's selected year.
        QCOMPARE(db->queryValue("SELECT annee_id FROM parametre_frais_scolarite WHERE id < 0").toInt(), 2);

        w.f.goOnline();
        w.f.backend.on("POST", "/parametres-frais-scolarite",
                       ScriptedAnswer::json(403, Envelope().success(false).message(QStringLiteral("Interdit"))));
        c.form().setClasseId(102);
        c.form().setTranche(0, Money::fromFrancs(500000));
        QVERIFY(c.save());
        QTest::qWaitFor([&c]() { return !c.busy(); }, 20000);
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Error);
        QCOMPARE(w.f.ui.notices.last().message, QStringLiteral("Interdit"));
        // After a refusal the form still holds class 102, so the user can correct the entry and
        // try again without typing it anew.
        QCOMPARE(c.form().classeId(), std::optional<qint64>(102));
    }

    // Of two loads that cross, the newest one's answer is what shows, even
    // when the older one's comes last.
    void newestLoadWins()
    {
        FraisWorld w;
        w.registerControllers();
        ParametreFraisScolariteApiController &c = *w.scolariteController;
        c.open();
        fraisWaitLoaded(c);
        QCOMPARE(c.items().size(), 8);
        // The first search is answered 400 ms late and the second at once, so the answers come
        // back in the opposite order to the questions.
        w.settings.delay = [](const RecordedRequest &r) {
            return r.query.queryItemValue("search") == QLatin1String("901000") ? 400 : 0;
        };
        c.setSearch(QStringLiteral("901000"));
        c.submitSearch();
        // Gives the first search time to go out, so that two requests really cross instead of the
        // second search replacing the first before it is sent.
        QTest::qWait(50);
        c.setSearch(QStringLiteral("902000"));
        c.submitSearch();
        // Both searches asked; the older, slower answer has come too.
        QTRY_VERIFY([&w]() {
            QStringList searched;
            for (const RecordedRequest &r : w.f.backend.requestsTo("GET", "/parametres-frais-scolarite"))
                searched << r.query.queryItemValue("search");
            return searched.contains(QStringLiteral("901000")) && searched.contains(QStringLiteral("902000"));
        }());
        // Waits for the slow answer as well. Without this the checks could run before it arrives
        // and would pass even if it then replaced the newer list.
        QVERIFY(testsupport::settleNetwork());
        fraisWaitLoaded(c);
        // The amount 902000 belongs to setting 2 alone; had the older answer won, the one item
        // would show 901000.
        QCOMPARE(c.items().size(), 1);
        QCOMPARE(c.items().first().montant, QStringLiteral("902000"));
    }

    // Without the keys nothing is listed and nothing written; every route
    // of the feature needs the view key; "/frais-inscription" opens the fee
    // screen on its registration tab.
    void withoutTheKeys()
    {
        // A user who is signed in but whose single right belongs to another feature.
        FraisWorld w({QStringLiteral("afficher_eleve")});
        w.registerControllers();
        ParametreFraisScolariteApiController &c = *w.scolariteController;
        c.open();
        QTest::qWaitFor([&c]() { return c.state() == ListState::Locked; }, 20000);
        QCOMPARE(c.state(), ListState::Locked);
        c.startCreate();
        // Class and amount are filled in, so that missing entries are not what makes save() return
        // false.
        c.form().setClasseId(101);
        c.form().setMontant(Money::fromFrancs(1000));
        QVERIFY(!c.save());
        QVERIFY(!w.paiementController->save());
        // A complete supply too, for the same reason: name and amount are given, and the absent id
        // makes it a new one.
        w.fournitureController->setForm({std::nullopt, QStringLiteral("Cahiers"), Money::fromFrancs(1000), true});
        QVERIFY(!w.fournitureController->save());
        w.fournitureController->setModuleEnabled(false);
        // The switch returns nothing to check, so a request sent by mistake gets a moment to show
        // up before the requests are examined.
        QTest::qWait(50);
        // Reads are allowed on the feature's routes, writes are not. The tuition list goes
        // further: it must not even be asked for.
        for (const RecordedRequest &r : w.f.backend.requests())
            if (r.route.startsWith(QStringLiteral("/parametres")) || r.route.startsWith(QStringLiteral("/frais")))
                QCOMPARE(r.method, QStringLiteral("GET"));
        QVERIFY(w.f.backend.count("GET", "/parametres-frais-scolarite") == 0);

        const FeatureModule feature = fraisFeature();
        QStringList routes;
        for (const RouteDefinition &route : feature.routes) {
            routes << route.name;
            QCOMPARE(int(route.access.kind), int(RouteAccess::Kind::Permission));
            QCOMPARE(route.access.key, QStringLiteral("afficher_frais_scolarite"));
        }
        // The whole list is compared, order included, so adding a route to the feature means
        // adding it here, where its right is checked as well.
        QCOMPARE(routes, (QStringList{"/frais-scolarites", "/parametres-paiement", "/frais-inscription"}));
        QCOMPARE(FraisInscriptionRedirect().redirect(QStringLiteral("/frais-inscription")),
                 std::optional<QString>(QStringLiteral("/frais-scolarites?tab=inscription")));
        // The constructor's argument chooses the opening tab, with the same word the redirect puts
        // in its query; without an argument the tuition tab opens.
        FraisController onRegistration(QStringLiteral("inscription"));
        QCOMPARE(onRegistration.selectedFraisType(), QStringLiteral("inscription"));
    }

    // The supplies switch shows the change at once and goes back when the
    // back end does not take it.
    void suppliesSwitchRollsBack()
    {
        FraisWorld w;
        w.registerControllers();
        FraisFournitureApiController &c = *w.fournitureController;
        FraisFournitureWidget tab(c);
        c.open();
        fraisWaitLoaded(c);
        // The switch's state is asked for apart from the list of supplies, so a loaded list does
        // not mean it is known; until then it has no value.
        QTest::qWaitFor([&c]() { return c.moduleEnabled().has_value(); }, 20000);
        QCOMPARE(tab.moduleSwitch()->isChecked(), true);
        // The refusal is held back for 100 ms, which leaves time to see the switch already changed
        // before the answer undoes it.
        w.f.backend.on("PUT", "/frais-fournitures/module-setting",
                       ScriptedAnswer::json(500, Envelope().success(false).message(QStringLiteral("Échec"))).withDelay(100));
        tab.moduleSwitch()->click();
        // Checked straight after the click, with no wait between: the new value must show before
        // the back end has said anything.
        QCOMPARE(c.moduleEnabled(), std::optional<bool>(false));
        QTest::qWaitFor([&c]() { return !c.moduleChanging(); }, 20000);
        QCOMPARE(c.moduleEnabled(), std::optional<bool>(true));
        QCOMPARE(tab.moduleSwitch()->isChecked(), true);
        QCOMPARE(w.f.ui.notices.last().tone, WriteOutcome::Tone::Error);
        // Offline: nothing is asked, the switch goes back too.
        w.f.goOffline();
        c.setModuleEnabled(false);
        QTest::qWaitFor([&c]() { return !c.moduleChanging(); }, 20000);
        QCOMPARE(c.moduleEnabled(), std::optional<bool>(true));
        // Still one, the request of the first attempt: the offline attempt sent none.
        QCOMPARE(w.f.backend.count("PUT", "/frais-fournitures/module-setting"), 1);
    }

    // The registration figures count the parameters of every page.
    void registrationFiguresCountEveryPage()
    {
        FraisWorld w;
        QList<QJsonObject> rows;
        // Forty-five parameters fill two pages of 20 and a third of 5, so a count taken from the
        // first page alone would stop at 20. Both kinds count: 23 registration and 22
        // re-registration fees.
        for (int n = 1; n <= 45; ++n)
            rows << listedParametre(n, n % 2 ? QStringLiteral("frais_inscription") : QStringLiteral("frais_reinscription"));
        // Replaces the six parameters seeded by the world, before the controllers exist and can
        // load them.
        w.parametres.rows() = rows;
        w.registerControllers();
        ParametrePaiementApiController &c = *w.paiementController;
        c.open();
        fraisWaitLoaded(c);
        // The figures arrive separately from the list, so waiting for the list is not enough.
        QTest::qWaitFor([&c]() { return c.registrationCount() > 0; }, 20000);
        QCOMPARE(c.registrationCount(), qint64(45));
        QCOMPARE(c.fraisInscription()->francs(), qint64(155000));
        QVERIFY(!c.fraisReinscription().has_value());
        // The list itself still holds just its first page, though the figures cover all three.
        QCOMPARE(c.items().size(), 20);
    }

    // "/frais-scolarites": the three cards choose the tab; each tab drawn at
    // the three widths.
    void feeScreenRendersItsThreeTabs()
    {
        FraisWorld w;
        w.registerControllers();
        // Building the view also builds and opens its first tab, which is why the test waits for
        // the tuition list without calling open() itself.
        FraisView view(*w.frais);
        QCOMPARE(view.currentTab()->objectName(), QStringLiteral("frais_scolarite_tab"));
        fraisWaitLoaded(*w.scolariteController);
        // The function is called at each width, after the view has been resized. A failed check
        // inside it leaves that call alone, not the test, but is still recorded as a failure.
        testsupport::renderAtWidths(&view, QStringLiteral("frais_scolarite"), 844, [&](int width) {
            QCOMPARE(view.width(), width);
            QVERIFY(view.card(FraisController::kScolarite)->isVisible());
            QVERIFY(w.scolariteController->model()->rowCount() > 0);
        });
        // The cards are real buttons: the click changes the selected type in FraisController, and
        // the view shows the matching tab.
        view.card(FraisController::kInscription)->click();
        QCOMPARE(view.currentTab()->objectName(), QStringLiteral("frais_inscription_tab"));
        fraisWaitLoaded(*w.paiementController);
        testsupport::renderAtWidths(&view, QStringLiteral("frais_inscription"), 844, [&](int width) {
            QCOMPARE(view.width(), width);
            QCOMPARE(w.frais->selectedFraisType(), FraisController::kInscription);
        });
        view.card(FraisController::kFournitures)->click();
        QCOMPARE(view.currentTab()->objectName(), QStringLiteral("frais_fourniture_tab"));
        fraisWaitLoaded(*w.fournitureController);
        testsupport::renderAtWidths(&view, QStringLiteral("frais_fournitures"), 844, [&](int width) {
            QCOMPARE(view.width(), width);
            QVERIFY(w.fournitureController->model()->rowCount() > 0);
        });
        // Back to the first tab: its controller and list stayed.
        view.card(FraisController::kScolarite)->click();
        QCOMPARE(view.currentTab()->objectName(), QStringLiteral("frais_scolarite_tab"));
    }

    // Back on "/frais-scolarites" after a page above it closed, the rights
    // are read again and the tab built so far follows them.
    void rightsReadAgainWhenShownAgain()
    {
        // No registerControllers() here: the router runs the feature's own binding, so the test
        // covers the controllers as the application creates them.
        FraisWorld w;
        const FeatureModule feature = fraisFeature();
        QWidget window;
        window.resize(800, 800);
        window.show();
        WindowOverlay::setApplicationHost(&window);
        auto *stack = new QStackedWidget(&window);
        stack->resize(window.size());
        stack->show();
        // A copy, so that a page to put above the fee screen can be added without touching the
        // feature's list.
        std::vector<RouteDefinition> routes = feature.routes;
        // Open to anyone signed in, so the reduced rights set later cannot keep this page from
        // opening.
        routes.push_back({QStringLiteral("/above"), []() -> QWidget * { return new QLabel(); }, {}, {},
                          RouteAccess::signedIn()});
        Router router(stack, routes, QStringLiteral("/unknown"), []() { return new QLabel(); });
        // The same access rule as in the application, so opening the fee screen depends on the
        // user's rights here too.
        MyApp::installAccessRule(router);
        Router::setCurrent(&router);
        router.offAllNamed(QStringLiteral("/frais-scolarites"));
        QTRY_VERIFY(stack->findChild<FraisView *>());
        auto *tuition = ServiceRegistry::instance().findOrNull<ParametreFraisScolariteApiController>();
        QVERIFY(tuition);
        // The starting point: with all four rights creation is allowed, which makes the later
        // change to false meaningful.
        QTRY_VERIFY(tuition->canCreate());

        // Takes away the rights to create, edit and delete while the screen is open. The
        // controller is not told; it has to find out when the screen is shown again.
        w.f.routes->state().permissions = QStringList{QStringLiteral("afficher_frais_scolarite")};
        router.toNamed(QStringLiteral("/above"));
        router.back();
        // The same controller as before, not a new one: the page above did not remove it, and its
        // rights changed in place. The view right remains, so the screen stays open to the user.
        QTRY_VERIFY(!tuition->canCreate());
        QVERIFY(tuition->canView());
        // The router and the window are local to this test, so the global pointers to them are
        // cleared before both are destroyed.
        Router::setCurrent(nullptr);
        WindowOverlay::setApplicationHost(nullptr);
    }

    // "/parametres-paiement": every name, the chips filter by name.
    void paymentParametersScreen()
    {
        FraisWorld w;
        w.registerControllers();
        ParametrePaiementApiController &c = *w.paiementController;
        // Built before open(), so the view is already attached to the controller when loading
        // starts.
        ParametresPaiementView view(c);
        c.open();
        fraisWaitLoaded(c);
        // The exam fee is among the six: this screen lists parameters under all names, not just
        // the two kinds of registration fee.
        QCOMPARE(c.items().size(), 6);
        testsupport::renderAtWidths(&view, QStringLiteral("parametres_paiement"), 844, [&](int width) {
            QCOMPARE(view.width(), width);
            QCOMPARE(c.model()->rowCount(), 6);
        });
        view.chip(QStringLiteral("frais_inscription"))->click();
        fraisWaitLoaded(c);
        // Parameters 1, 3 and 5 carry this name. The re-registration fees must not slip in,
        // although their name ends in the same word.
        QCOMPARE(c.items().size(), 3);
        QVERIFY(view.chip(QStringLiteral("frais_inscription"))->isChecked());
        // The chosen chip again: every name.
        view.chip(QStringLiteral("frais_inscription"))->click();
        fraisWaitLoaded(c);
        // Clicking the chosen chip again removes the filter instead of leaving the list as it was,
        // so all six are back.
        QCOMPARE(c.items().size(), 6);
        QVERIFY(view.chip(QString())->isChecked());
    }
};

// Adds the class to the test registry. The moc file included below defines the class's meta-object
// and needs its full declaration, so that include has to stay after the class.
TAVELO_TEST(FraisScreensTest)

#include "frais_screens_test.moc"
