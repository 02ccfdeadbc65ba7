// The parent section of the enrolment form on the shared phone field, with
// the form's controller on a real database file and the fake back end:
// "", "+" and "+224" are required, nine bare digits become "+224…" without
// a message (never read as another country's number), a short number shows
// its message only when the step is validated and loses it as it is
// corrected, a typed complete number reaches the controller's lookup once
// and fills the names and the parent-found chip; drawn at 390, 800 and
// 1280 px.
#include "tests/shell/inscriptions/inscription_controller_access.h"
#include "tests/support/fake_ui_port.h"
#include "tests/support/feature_fixture.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/inscriptions/views/inscription_parent_section.h"
#include "app/services/inscriptions/inscription_api_service.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/phone_number_field.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

using namespace app;

namespace inscription_parent_section_test {

struct ParentWorld
{
    ParentWorld()
    {
        f.signIn({QStringLiteral("afficher_inscription"), QStringLiteral("créer_inscription")});
        InscriptionApiService::Options options;
        const QString path = f.dir.filePath(QStringLiteral("prefs.ini"));
        options.openPreferences = [path]() { return std::make_unique<QSettings>(path, QSettings::IniFormat); };
        service = ServiceRegistry::instance().put<InscriptionApiService>(
            std::make_unique<InscriptionApiService>(f.restContext(), f.database.get(), options));
        controller = std::make_unique<InscriptionApiController>(f.database.get());
        InscriptionApiControllerTestAccess::setServices(*controller, service);
        InscriptionApiControllerTestAccess::setupListeners(*controller);
    }
    ~ParentWorld()
    {
        section.reset();
        controller.reset();
    }

    InscriptionParentSection &open()
    {
        section = std::make_unique<InscriptionParentSection>(controller.get());
        section->resize(800, 400);
        section->show();
        return *section;
    }
    QString phone() const { return controller->parentTelephoneController()->text(); }

    testsupport::FakeUiPort ui;
    testsupport::FeatureFixture f;
    InscriptionApiService *service = nullptr;
    std::unique_ptr<InscriptionApiController> controller;
    std::unique_ptr<InscriptionParentSection> section;
};

QString keyText(const char *key)
{
    return AppTranslations::tr(QString::fromUtf8(key));
}

} // namespace inscription_parent_section_test

class InscriptionParentSectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The French tables, so that the drawn panels read as on screen.
    void initTestCase()
    {
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }

    void phoneRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("validating");
        QTest::addColumn<QString>("errorKey");
        QTest::addColumn<QString>("repaired"); // "" when left as it is
        QTest::newRow("empty") << "" << true << "inscription_form_field_required" << "";
        QTest::newRow("blank") << "   " << false << "inscription_form_field_required" << "";
        QTest::newRow("plus alone") << "+" << true << "inscription_form_field_required" << "";
        QTest::newRow("calling code alone") << "+224" << true << "inscription_form_field_required" << "";
        QTest::newRow("complete") << "+224622123456" << true << "" << "";
        QTest::newRow("nine bare digits") << "622123456" << true << "" << "+224622123456";
        QTest::newRow("nine bare digits while typing") << "655000111" << false << "" << "+224655000111";
        QTest::newRow("with 224 but no plus") << "224622123456" << true << "" << "+224622123456";
        QTest::newRow("too short on next") << "+22462212" << true << "inscription_form_phone_invalid" << "";
        QTest::newRow("too short while typing") << "+22462212" << false << "" << "";
        QTest::newRow("another country") << "+33612345678" << true << "" << "";
    }
    void phoneRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, validating);
        QFETCH(QString, errorKey);
        QFETCH(QString, repaired);
        const InscriptionParentSection::PhoneCheck check = InscriptionParentSection::checkPhone(text, validating);
        QCOMPARE(check.errorKey, errorKey);
        QCOMPARE(check.repaired.value_or(QString()), repaired);
    }

    void phoneIdentityFollowsRevisionAndCountry()
    {
        QCOMPARE(InscriptionParentSection::phoneIdentity(0, QString()), QStringLiteral("phone_parent_0_GN"));
        QCOMPARE(InscriptionParentSection::phoneIdentity(3, QStringLiteral("622123456")),
                 QStringLiteral("phone_parent_3_GN"));
        QCOMPARE(InscriptionParentSection::phoneIdentity(1, QStringLiteral("+33612345678")),
                 QStringLiteral("phone_parent_1_FR"));
    }

    // A stored number put in by the controller (a draft) makes the input
    // afresh; on Next nine bare digits get "+224" and no message.
    void draftNumberRepairedSilently()
    {
        using namespace inscription_parent_section_test;
        ParentWorld w;
        InscriptionParentSection &section = w.open();
        QCOMPARE(section.phoneField()->objectName(), QStringLiteral("intl_phone_parent_0_GN"));
        QCOMPARE(section.phoneField()->iso(), QStringLiteral("GN"));
        InscriptionApiControllerTestAccess::withParentPhoneListenerSuppressed(
            *w.controller, [&w]() { w.controller->parentTelephoneController()->setText(QStringLiteral("622123456")); });
        w.controller->bumpParentPhoneFieldRevision();
        QCOMPARE(section.phoneField()->objectName(), QStringLiteral("intl_phone_parent_1_GN"));
        QCOMPARE(section.phoneField()->iso(), QStringLiteral("GN"));
        QCOMPARE(section.phoneField()->edit()->text(), QStringLiteral("622123456"));
        w.controller->parentPrenomController()->setText(QStringLiteral("Awa"));
        w.controller->parentNomController()->setText(QStringLiteral("Camara"));
        QVERIFY(section.validate(true));
        QCOMPARE(w.phone(), QStringLiteral("+224622123456"));
        QCOMPARE(section.phoneField()->errorText(), QString());
    }

    void requiredFieldsOnNext_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::newRow("empty") << "";
        QTest::newRow("plus") << "+";
        QTest::newRow("calling code") << "+224";
    }
    void requiredFieldsOnNext()
    {
        using namespace inscription_parent_section_test;
        QFETCH(QString, phone);
        ParentWorld w;
        InscriptionParentSection &section = w.open();
        w.controller->parentTelephoneController()->setText(phone);
        QVERIFY(!section.validate(true));
        QCOMPARE(section.phoneField()->errorText(), keyText("inscription_form_field_required"));
        QCOMPARE(section.prenomError()->text(), keyText("inscription_form_field_required"));
        QCOMPARE(section.nomError()->text(), keyText("inscription_form_field_required"));
        // Typing a name takes its message away; the phone keeps its own.
        QTest::keyClicks(section.prenomField(), QStringLiteral("Awa"));
        QCOMPARE(w.controller->parentPrenomController()->text(), QStringLiteral("Awa"));
        QVERIFY(section.prenomError()->text().isEmpty());
        QCOMPARE(section.phoneField()->errorText(), keyText("inscription_form_field_required"));
    }

    // While typing no message; on Next the invalid number is named; the
    // message then follows the corrections.
    void shortNumberMessageFollowsTheTyping()
    {
        using namespace inscription_parent_section_test;
        ParentWorld w;
        InscriptionParentSection &section = w.open();
        QTest::keyClicks(section.phoneField()->edit(), QStringLiteral("62212"));
        QCOMPARE(w.phone(), QStringLiteral("+22462212"));
        QVERIFY(section.validate(false) == false); // the names are empty
        QCOMPARE(section.phoneField()->errorText(), QString());
        QVERIFY(!section.validate(true));
        QCOMPARE(section.phoneField()->errorText(), keyText("inscription_form_phone_invalid"));
        QTest::keyClicks(section.phoneField()->edit(), QStringLiteral("3"));
        // Still short, but no step is validated: the message goes.
        QCOMPARE(section.phoneField()->errorText(), QString());
        // Emptied after a required message: the message stays while empty.
        section.phoneField()->edit()->selectAll();
        QTest::keyClick(section.phoneField()->edit(), Qt::Key_Backspace);
        QCOMPARE(w.phone(), QString());
        QVERIFY(!section.validate(true));
        QCOMPARE(section.phoneField()->errorText(), keyText("inscription_form_field_required"));
        QTest::keyClicks(section.phoneField()->edit(), QStringLiteral("622123456"));
        QCOMPARE(w.phone(), QStringLiteral("+224622123456"));
        QCOMPARE(section.phoneField()->errorText(), QString());
    }

    // The typed number goes to the controller, whose one lookup fills the
    // names in the section's fields and shows the chip.
    void typedNumberFindsTheParent()
    {
        using namespace inscription_parent_section_test;
        ParentWorld w;
        w.f.backend.on(QStringLiteral("GET"), QStringLiteral("/inscriptions/search-parent"),
                       [](const testsupport::RecordedRequest &) {
                           return testsupport::ScriptedAnswer::json(
                               200, testsupport::Envelope().success(true).data(QJsonObject{
                                        {QStringLiteral("parentId"), 41},
                                        {QStringLiteral("nom"), QStringLiteral("Camara")},
                                        {QStringLiteral("prenom"), QStringLiteral("Awa")}}));
                       });
        InscriptionParentSection &section = w.open();
        QVERIFY(section.foundChip()->isHidden());
        QTest::keyClicks(section.phoneField()->edit(), QStringLiteral("622123456"));
        QCOMPARE(w.phone(), QStringLiteral("+224622123456"));
        QTRY_COMPARE(section.nomField()->text(), QStringLiteral("Camara"));
        QCOMPARE(section.prenomField()->text(), QStringLiteral("Awa"));
        QVERIFY(!section.foundChip()->isHidden());
        QCOMPARE(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/inscriptions/search-parent")), 1);
        // Another number clears the found parent and its chip.
        QTest::keyClick(section.phoneField()->edit(), Qt::Key_Backspace);
        QTRY_VERIFY(section.foundChip()->isHidden());
        QCOMPARE(section.nomField()->text(), QString());
    }

    // Choosing another country empties the number.
    void countryChangeEmptiesTheNumber()
    {
        using namespace inscription_parent_section_test;
        ParentWorld w;
        InscriptionParentSection &section = w.open();
        QTest::keyClicks(section.phoneField()->edit(), QStringLiteral("622"));
        const int france = section.phoneField()->countryBox()->findData(QStringLiteral("FR"));
        QVERIFY(france >= 0);
        section.phoneField()->countryBox()->setCurrentIndex(france);
        Q_EMIT section.phoneField()->countryBox()->activated(france);
        QCOMPARE(w.phone(), QString());
        QTest::keyClicks(section.phoneField()->edit(), QStringLiteral("612345678"));
        QCOMPARE(w.phone(), QStringLiteral("+33612345678"));
    }

    void drawnAtThreeWidths()
    {
        using namespace inscription_parent_section_test;
        ParentWorld w;
        InscriptionParentSection &section = w.open();
        w.controller->setSelectedParentId(QStringLiteral("41"));
        QVERIFY(!section.foundChip()->isHidden());
        section.resize(380, 400);
        QVERIFY(!section.namesInOneRow());
        testsupport::renderAtWidths(&section, QStringLiteral("inscription_parent_section"), 420, [&section](int width) {
            QCOMPARE(section.width(), width);
            // The names share a row when the card leaves them 600 px.
            QCOMPARE(section.namesInOneRow(), width - 34 >= 600);
        });
    }
};

TAVELO_TEST(InscriptionParentSectionTest)

#include "inscription_parent_section_test.moc"
