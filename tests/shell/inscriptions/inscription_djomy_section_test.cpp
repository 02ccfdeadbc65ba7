// The online collection panel as the operator sees it, hosted by a small
// controller of its own (as the batch enrolment hosts it): hidden unless the
// provider's account is chosen, the offline notice over every state, the
// start buttons following the amount, the payer and amount checks shown,
// the code, hosted-page and collected views driven by the provider's
// answers on the fake back end, and renders at 390, 800 and 1280 px.
#include "tests/support/feature_fixture.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/modules/inscriptions/controllers/inscription_djomy_payment_mixin.h"
#include "app/modules/inscriptions/views/inscription_djomy_section.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/djomy/djomy_payment_api_service.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace app;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;

namespace inscription_djomy_section_test {

// A host with plain values: what the batch screen gives the panel.
class SectionHost : public InscriptionDjomyPaymentMixin {
public:
    // The overrides read and write the public fields below, so a test sets a value by assigning to
    // the field. Nothing is announced on such an assignment, which is why a test that changes one
    // on a live panel calls section.refresh() afterwards.
    std::optional<qint64> selectedApiExterneInscription() const override { return selected; }
    void setSelectedApiExterneInscription(std::optional<qint64> id) override { selected = id; }
    QList<QVariantMap> apiExternesInscription() const override { return apis; }
    QString djomyParentPhoneText() const override { return parentPhone; }
    QList<QVariantMap> djomyComptesJournaliers() const override { return comptes; }
    std::optional<qint64> djomyCompteJournalierId() const override { return compteId; }
    bool djomyHostSaving() const override { return false; }
    QString djomyPaymentSubjectName() const override { return QStringLiteral("Awa Camara"); }
    double djomyAmountToCollect() const override { return amount; }
    QVariantMap buildDjomyMetadata() const override { return {{QStringLiteral("amount"), amount}}; }

    std::optional<qint64> selected;
    // Two accounts, so that choosing one can be told apart from choosing the right one: id 7
    // brings the panel up, id 8 is a bank transfer account that must leave it hidden.
    QList<QVariantMap> apis{
        {{QStringLiteral("id"), 7}, {QStringLiteral("nom"), QStringLiteral("Djomy")}, {QStringLiteral("type"), QStringLiteral("paiement")}, {QStringLiteral("url"), QStringLiteral("https://api.djomy.africa")}},
        {{QStringLiteral("id"), 8}, {QStringLiteral("nom"), QStringLiteral("Banque locale")}, {QStringLiteral("type"), QStringLiteral("virement")}, {QStringLiteral("url"), QStringLiteral("https://banque.example")}}};
    QList<QVariantMap> comptes;
    std::optional<qint64> compteId;
    QString parentPhone = QStringLiteral("+224 621 00 00 01");
    // The default of 5000 lies under the 10000 limit that the SOUTRA_MONEY rows below probe, so
    // tests that don't set an amount are not stopped by it.
    double amount = 5000;
};

// One complete panel with its fake back end, built afresh by each test. The declaration order of
// the members matters: they are destroyed in reverse, so the page and the section inside it go
// before the host the section refers to, the host goes before its timer source, and the fixture
// goes last.
struct World {
    World()
    {
        f.signIn({});
        // The registry takes ownership and the raw pointer is only borrowed. It stays valid for
        // the life of the World, because cleanup() clears the registry after the test function has
        // returned.
        service = ServiceRegistry::instance().put<DjomyPaymentApiService>(
            std::make_unique<DjomyPaymentApiService>(f.restContext()));
        // Blocks until the coroutine has finished, so the host below receives a service that is
        // already initialised.
        QCoro::waitFor(service->onInit());
        // Scripted here because chooseGateway() waits for this configuration to be loaded. The
        // chips on the panel follow these two lists, so a method missing from both, such as KULU,
        // must get no chip.
        f.backend.on("GET", "/djomy/config",
                     ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{
                                                   {"direct_payment_methods", QJsonArray{"OM", "MOMO", "SOUTRA_MONEY", "PAYCARD"}},
                                                   {"gateway_only_methods", QJsonArray{"CARD"}}})));
        host.setDjomyService(service);
        // Time for the polling moves only when a test calls timers.advance(), so a wait of half an
        // hour takes no real half hour.
        host.setDjomyTimerSource(&timers);
        host.setDjomySandboxPayerNumbers(QStringLiteral("611111111"), QStringLiteral("622222222"));
        // Notes the address and reports success instead of starting a browser during the test.
        host.setDjomyUrlOpener([this](QUrl url) -> QCoro::Task<bool> {
            opened << url;
            co_return true;
        });
        // Keeps the copied text in a member, where a test can compare it without touching the
        // desktop's clipboard.
        host.setDjomyClipboard([this](const QString &text) {
            clipboard = text;
            return true;
        });
        host.setDjomyAllowLoopbackHttp(true);
        auto *layout = new QVBoxLayout(&page);
        layout->addWidget(&section);
        // The stretch takes up the spare height, so the section stays at the top of the page at
        // its own height instead of being pulled to fill it.
        layout->addStretch(1);
        page.resize(600, 1000);
        // isVisible() is true only when the ancestors are shown as well, so without this the
        // visibility check on the section would fail even with the right view.
        page.show();
    }

    // Brings the panel to the state in which most tests begin. Host values such as amount are best
    // set before the call, since the refresh at its end reads them. A failed wait returns from
    // this helper only, and the calling test carries on with its next line.
    void chooseGateway()
    {
        host.onDjomyApiExterneChanged(7);
        QTRY_VERIFY(host.djomyConfigLoaded());
        section.refresh();
    }

    // The live widget of that name (a rebuild leaves the old ones hidden
    // until they are deleted).
    template<class T>
    T *find(const char *name) const
    {
        // Widgets given up with deleteLater() stay among the children until their deferred
        // deletion is delivered, so it is forced here before the search. A pointer obtained
        // earlier may therefore dangle after a call to find(); look a widget up again after
        // anything that can rebuild the panel.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<T *> found = section.findChildren<T *>(QString::fromLatin1(name));
        for (T *widget : found) {
            // isHidden() tells whether the widget itself was hidden, not whether a parent is, so a
            // widget inside a hidden block still counts as live.
            if (!widget->isHidden())
                return widget;
        }
        // With no live match, the first hidden one is returned, and nullptr if there is none of
        // that name. The first case lets a test find a notice and check that it is hidden; the
        // second means that a null result proves the widget doesn't exist at all.
        return found.value(0);
    }

    // Finds the shown frame carrying that noticeName and returns the text of its second label. The
    // result is empty when no such frame is shown or when it has fewer than two labels, so
    // comparing with an empty string checks that there is no notice.
    QString noticeText(const char *name) const
    {
        for (QFrame *frame : section.findChildren<QFrame *>()) {
            if (frame->property("noticeName").toString() == QLatin1String(name) && testsupport::shown(frame)) {
                if (QLabel *label = frame->findChildren<QLabel *>().value(1))
                    return label->text();
            }
        }
        return {};
    }

    // Counts the requests that reached the fake back end, which tells a refusal on the panel from
    // a refusal by the provider.
    int directPayments() const { return f.backend.count("POST", "/djomy/payments/direct"); }

    testsupport::FeatureFixture f;
    DjomyPaymentApiService *service = nullptr;
    ManualDjomyTimerSource timers;
    SectionHost host;
    // The section sits in a page, as in the form.
    QWidget page;
    // A reference to a heap object: the page is its Qt parent and deletes it, so nothing here may
    // delete it too. It is built before the constructor body runs, that is, before the host has
    // its service, timers and clipboard.
    InscriptionDjomySection &section = *new InscriptionDjomySection(host, QColor(0x1A, 0x52, 0x76), &page);
    QList<QUrl> opened;
    QString clipboard;
};

// Calls from the test class need the namespace in front, because an unqualified tr there would
// find the static member of QObject first.
QString tr(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// The answer to a started direct payment that still needs the code: PENDING together with
// requires_otp leads to the Pending view with its code block.
QJsonObject pendingOtpAnswer()
{
    return QJsonObject{{"transaction_id", "TX-42"}, {"status", "PENDING"}, {"requires_otp", true}};
}

} // namespace inscription_djomy_section_test


// Each test function, and each data row, builds its own World and leaves an empty registry behind,
// so the order in which they run doesn't matter.
class InscriptionDjomySectionTest : public QObject {
    Q_OBJECT
    using World = inscription_djomy_section_test::World;

private Q_SLOTS:
    // The French texts, as the operator reads them (widths depend on them).
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // The locale is held by a shared instance, so the choice is withdrawn at the end and does not
    // reach code that runs later in the same process.
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Qt Test runs this after each test function and each data row, when the local World is
    // already gone, so the next World registers its services in an empty registry.
    void cleanup() { ServiceRegistry::instance().clear(); }

    void hiddenUnlessTheProvidersAccountIsChosen()
    {
        World w;
        QCOMPARE(w.section.view(), InscriptionDjomySection::View::Hidden);
        QVERIFY(!w.section.isVisible());

        // An account that exists in the list but isn't the provider's: having some selection is
        // not enough to show the panel.
        w.host.onDjomyApiExterneChanged(8);
        w.section.refresh();
        QCOMPARE(w.section.view(), InscriptionDjomySection::View::Hidden);

        w.chooseGateway();
        QCOMPARE(w.section.view(), InscriptionDjomySection::View::Choice);
        QVERIFY(w.section.isVisible());
        // The provider offers four direct methods and the card page.
        QVERIFY(w.find<QPushButton>("djomy_chip_OM"));
        QVERIFY(w.find<QPushButton>("djomy_chip_CARD"));
        QVERIFY(!w.find<QPushButton>("djomy_chip_KULU"));
        // MOMO is selected without a click, although OM comes first in the configured list. Later
        // tests rely on this when they collect without touching a chip.
        QVERIFY(w.find<QPushButton>("djomy_chip_MOMO")->property("selected").toBool());
        // The empty payer field took the parent's phone.
        QCOMPARE(w.find<QLineEdit>("djomy_payer")->text(), QStringLiteral("+224 621 00 00 01"));
    }

    void offlineNoticeCoversEveryStateUntilTheBackEndAnswersAgain()
    {
        World w;
        ConnectivityService::Options o;
        o.baseUrl = w.f.backend.apiBaseUrl();
        // Registered only after the section was built, and only in this test; the other tests run
        // the panel with no connectivity service at all.
        auto *connectivity = ServiceRegistry::instance().put<ConnectivityService>(std::make_unique<ConnectivityService>(o));
        QCoro::waitFor(connectivity->onInit());
        w.chooseGateway();
        QCOMPARE(w.section.view(), InscriptionDjomySection::View::Choice);

        // The view is compared on the very next line, with no refresh() and no waiting, so the
        // section has to follow the change of state by itself and at once.
        connectivity->markServerUnreachable();
        QCOMPARE(w.section.view(), InscriptionDjomySection::View::Offline);
        // isVisibleTo() asks whether the widget would show if the section did, so these checks
        // concern the panel's own choice of block and not the state of the window.
        QVERIFY(w.find<QWidget>("djomy_offline")->isVisibleTo(&w.section));
        QVERIFY(!w.find<QWidget>("djomy_choice")->isVisibleTo(&w.section));

        connectivity->markServerReachable();
        QCOMPARE(w.section.view(), InscriptionDjomySection::View::Choice);

        // A collected payment is covered too, and comes back.
        w.f.backend.on("POST", "/djomy/payments/direct", ScriptedAnswer::json(200, Envelope().success(true).data(inscription_djomy_section_test::pendingOtpAnswer())));
        w.f.backend.on("POST", "/djomy/payments/{}/confirm-otp",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"transaction_id", "TX-42"}, {"status", "SUCCESS"}, {"paid_amount", 5000}})));
        // The host is driven directly here, since the buttons are not the subject. waitFor()
        // returns once the coroutine has ended, so the view can be compared without polling for
        // it.
        QCoro::waitFor(w.host.initiateDjomyPayment());
        w.host.djomyOtpController().setText(QStringLiteral("1234"));
        QCoro::waitFor(w.host.confirmDjomyOtp());
        QCOMPARE(w.section.view(), InscriptionDjomySection::View::Collected);
        connectivity->markServerUnreachable();
        QCOMPARE(w.section.view(), InscriptionDjomySection::View::Offline);
        connectivity->markServerReachable();
        QCOMPARE(w.section.view(), InscriptionDjomySection::View::Collected);
    }

    void startButtonsFollowTheAmountToCollect()
    {
        World w;
        // Set before chooseGateway() so that its refresh already sees zero: with nothing to
        // collect, both ways of starting a payment must be disabled.
        w.host.amount = 0;
        w.chooseGateway();
        QVERIFY(!w.find<QPushButton>("djomy_collect")->isEnabled());
        QVERIFY(!w.find<QPushButton>("djomy_parent_link")->isEnabled());

        w.host.amount = 1500000;
        w.section.refresh();
        QVERIFY(w.find<QPushButton>("djomy_collect")->isEnabled());
        QVERIFY(w.find<QPushButton>("djomy_parent_link")->isEnabled());
        // Compared as UTF-8 bytes because the thousands are separated by the narrow no-break space
        // U+202F. An ordinary space looks much the same on screen but would fail here: 1500000
        // must read 1, 500, 000 with that character between the groups.
        QCOMPARE(w.find<QLabel>("djomy_amount")->text().toUtf8(), QByteArray("1\u202F500\u202F000 GNF"));
    }

    void payerAndCapChecksAreShownOnThePanel_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("payer");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("refusalKey"); // empty: sent
        QTest::newRow("seven digits") << "MOMO" << "6210000" << 5000.0 << "djomy_payer_format";
        // Blanks and the plus sign don't count towards the length: "+ 621 000 00" holds eight
        // digits and is sent, while the seven digits of 6210000 in the row above are refused.
        QTest::newRow("eight digits with blanks and plus") << "MOMO" << "+ 621 000 00" << 5000.0 << "";
        // The limit is inclusive: 10000 passes and 10001 is refused. The last row sends 10001 with
        // MOMO to show that the limit belongs to the method and not to the panel.
        QTest::newRow("soutra at the cap") << "SOUTRA_MONEY" << "611111111" << 10000.0 << "";
        QTest::newRow("soutra above the cap") << "SOUTRA_MONEY" << "611111111" << 10001.0 << "scolarite_djomy_amount_cap";
        QTest::newRow("momo above the soutra cap") << "MOMO" << "621000000" << 10001.0 << "";
    }

    void payerAndCapChecksAreShownOnThePanel()
    {
        QFETCH(QString, method);
        QFETCH(QString, payer);
        QFETCH(double, amount);
        QFETCH(QString, refusalKey);
        World w;
        // Scripted for the refused rows too, so that a request slipping through would get a normal
        // answer and move the view to Pending, which the checks below would catch.
        w.f.backend.on("POST", "/djomy/payments/direct", ScriptedAnswer::json(200, Envelope().success(true).data(inscription_djomy_section_test::pendingOtpAnswer())));
        w.host.amount = amount;
        w.chooseGateway();
        // The chip is clicked before the payer field is looked up, so a rebuild caused by the
        // change of method can't leave the pointer on a discarded field.
        w.find<QPushButton>(("djomy_chip_" + method.toLatin1()).constData())->click();
        QLineEdit *field = w.find<QLineEdit>("djomy_payer");
        field->setText(payer);
        // QLineEdit emits textEdited only for typing by a user, not for setText(), so the signal
        // is sent by hand to make the panel take the number as typed.
        Q_EMIT field->textEdited(payer);
        w.find<QPushButton>("djomy_collect")->click();
        if (refusalKey.isEmpty()) {
            QTRY_COMPARE(w.directPayments(), 1);
            QTRY_COMPARE(w.section.view(), InscriptionDjomySection::View::Pending);
        } else {
            // Waits for the refusal first; only then does a count of zero requests mean something,
            // since before that the click might not have been handled yet.
            QTRY_COMPARE(w.host.djomyMessageKey(), refusalKey);
            QCOMPARE(w.directPayments(), 0);
            QCOMPARE(w.section.view(), InscriptionDjomySection::View::Choice);
            // The key alone would only prove that the host refused. This checks that the operator
            // sees the host's message in the notice on the panel.
            QCOMPARE(w.noticeText("djomy_message"), w.host.djomyMessage());
        }
    }

    void codeThenCollectedView()
    {
        World w;
        w.f.backend.on("POST", "/djomy/payments/direct", ScriptedAnswer::json(200, Envelope().success(true).data(inscription_djomy_section_test::pendingOtpAnswer())));
        w.chooseGateway();
        // No chip and no number are needed: MOMO is preselected and the payer field holds the
        // parent's phone.
        w.find<QPushButton>("djomy_collect")->click();
        QTRY_COMPARE(w.section.view(), InscriptionDjomySection::View::Pending);
        QVERIFY(w.find<QWidget>("djomy_otp_block")->isVisibleTo(&w.section));
        QCOMPARE(w.find<QLabel>("djomy_pending_transaction")->text(), QStringLiteral("TX-42"));
        QCOMPARE(w.find<QLabel>("djomy_pending_method")->text(), w.host.djomyMethodLabel(QStringLiteral("MOMO")));
        QCOMPARE(w.find<QLabel>("djomy_pending_notice")->text(), inscription_djomy_section_test::tr("djomy_payment_pending_otp"));

        // Three characters are refused on the spot.
        QLineEdit *code = w.find<QLineEdit>("djomy_otp");
        code->setText(QStringLiteral("123"));
        Q_EMIT code->textEdited(QStringLiteral("123"));
        w.find<QPushButton>("djomy_confirm_otp")->click();
        QTRY_COMPARE(w.host.djomyMessageKey(), QStringLiteral("djomy_otp_invalid"));
        QCOMPARE(w.find<QLabel>("djomy_pending_notice")->text(), inscription_djomy_section_test::tr("djomy_otp_invalid"));
        // The refusal happens before any request: three characters never reach the confirmation
        // route, which has no scripted answer yet at this point.
        QCOMPARE(w.f.backend.count("POST", "/djomy/payments/{}/confirm-otp"), 0);

        // The status comes back in lower case, the amount as grouped text.
        w.f.backend.on("POST", "/djomy/payments/{}/confirm-otp",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{
                                                     {"transaction_id", "TX-42"}, {"status", "success"}, {"paid_amount", "12 500"}})));
        // The same field is used again, so this relies on the refusal leaving the code block in
        // place and not rebuilding it.
        code->setText(QStringLiteral("1234"));
        Q_EMIT code->textEdited(QStringLiteral("1234"));
        w.find<QPushButton>("djomy_confirm_otp")->click();
        QTRY_COMPARE(w.section.view(), InscriptionDjomySection::View::Collected);
        // The amount comes from the provider's answer and not from the host, which asked for 5000.
        // The text "12 500" has to be read as the number 12500 and grouped again with U+202F, so
        // passing the text through unchanged would fail.
        QCOMPARE(w.find<QLabel>("djomy_paid_amount")->text().toUtf8(), QByteArray("12\u202F500 GNF"));
        QCOMPARE(w.find<QLabel>("djomy_paid_transaction")->text(), QStringLiteral("TX-42"));
        QCOMPARE(w.find<QLabel>("djomy_paid_method")->text(), w.host.djomyMethodLabel(QStringLiteral("MOMO")));
    }

    void cardWithoutPageAddressStaysPendingWithoutOpenButton()
    {
        World w;
        // The answer has no redirect_url. The payment exists under TX-C all the same, so the panel
        // must go to Pending and not fall back to the choice.
        w.f.backend.on("POST", "/djomy/payments/gateway",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"transaction_id", "TX-C"}, {"status", "CREATED"}})));
        w.chooseGateway();
        w.find<QPushButton>("djomy_chip_CARD")->click();
        QCOMPARE(w.find<QPushButton>("djomy_collect")->text(), inscription_djomy_section_test::tr("scolarite_djomy_collect_card"));
        QLineEdit *field = w.find<QLineEdit>("djomy_payer");
        field->setText(QStringLiteral("621000000"));
        Q_EMIT field->textEdited(field->text());
        w.find<QPushButton>("djomy_collect")->click();
        QTRY_COMPARE(w.section.view(), InscriptionDjomySection::View::Pending);
        QCOMPARE(w.host.djomyMessageKey(), QStringLiteral("djomy_no_redirect"));
        QCOMPARE(w.find<QLabel>("djomy_pending_notice")->text(), inscription_djomy_section_test::tr("djomy_no_redirect"));
        QVERIFY(!w.find<QWidget>("djomy_otp_block")->isVisibleTo(&w.section));
        // With no address there is nothing to open, and a card payment has no code to enter, so
        // the refresh button is what remains for learning the outcome.
        QVERIFY(!w.find<QPushButton>("djomy_open_link")->isVisibleTo(&w.section));
        QVERIFY(w.find<QPushButton>("djomy_refresh_status")->isVisibleTo(&w.section));

        // Abandon: back to an empty choice.
        w.find<QPushButton>("djomy_abandon")->click();
        // Compared without waiting: abandoning must take effect within the click itself.
        QCOMPARE(w.section.view(), InscriptionDjomySection::View::Choice);
        QCOMPARE(w.noticeText("djomy_message"), QString());
    }

    void parentLinkOffersCopyShareAndOpen()
    {
        World w;
        w.f.backend.on("POST", "/djomy/payments/gateway",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{
                                                     {"transaction_id", "TX-L"}, {"status", "CREATED"}, {"redirect_url", "https://pay.djomy.africa/p/TX-L"}})));
        w.chooseGateway();
        w.find<QPushButton>("djomy_parent_link")->click();
        QTRY_COMPARE(w.section.view(), InscriptionDjomySection::View::Pending);
        QVERIFY(w.host.djomyParentLinkMode());
        QVERIFY(w.find<QPushButton>("djomy_copy_link")->isVisibleTo(&w.section));
        QVERIFY(w.find<QPushButton>("djomy_share_link")->isVisibleTo(&w.section));
        QPushButton *open = w.find<QPushButton>("djomy_open_link");
        QVERIFY(open->isVisibleTo(&w.section));
        QCOMPARE(open->text(), inscription_djomy_section_test::tr("scolarite_djomy_open_parent_link"));
        // Whoever opens the link picks the means of payment, so the method line names the parent
        // link and not the chip that was selected on the panel.
        QCOMPARE(w.find<QLabel>("djomy_pending_method")->text(), inscription_djomy_section_test::tr("scolarite_djomy_parent_link_method"));
        w.find<QPushButton>("djomy_copy_link")->click();
        QTRY_COMPARE(w.clipboard, QStringLiteral("https://pay.djomy.africa/p/TX-L"));

        // The link was shared: polling runs and says so, until its window
        // closes with the time-out message; the refresh button stays.
        QVERIFY(w.host.djomyAutoRefreshActive());
        QVERIFY(!w.find<QWidget>("djomy_polling_notice")->isHidden());
        // The status stays PENDING on purpose, so that only the end of the polling window can stop
        // the polling. The answer is in place before the clock is first moved.
        w.f.backend.on("GET", "/djomy/payments/{}/verify",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"transaction_id", "TX-L"}, {"status", "PENDING"}})));
        // Advances one minute at a time and lets a running request finish before the next step, so
        // that ticks don't pile up on an unanswered poll. The bound of 31 steps ends the loop even
        // if polling goes on; the check after it then fails, so the window has to close within 31
        // simulated minutes.
        for (int minute = 0; minute < 31 && w.host.djomyAutoRefreshActive(); ++minute) {
            w.timers.advance(std::chrono::minutes(1));
            QTRY_VERIFY(!w.host.djomyPollInFlight());
        }
        QTRY_VERIFY(!w.host.djomyAutoRefreshActive());
        QCOMPARE(w.host.djomyMessageKey(), QStringLiteral("scolarite_djomy_auto_refresh_timeout"));
        QCOMPARE(w.section.view(), InscriptionDjomySection::View::Pending);
        // By now the notice is hidden, and find() still returns it through its fallback to hidden
        // widgets.
        QVERIFY(w.find<QWidget>("djomy_polling_notice")->isHidden());
        QCOMPARE(w.find<QLabel>("djomy_pending_notice")->text(), inscription_djomy_section_test::tr("scolarite_djomy_auto_refresh_timeout"));
        QVERIFY(w.find<QPushButton>("djomy_refresh_status")->isEnabled());
    }

    void chipOfTheChosenMethodChangesNothingAnotherChangesTheCaption()
    {
        World w;
        w.chooseGateway();
        QLineEdit *field = w.find<QLineEdit>("djomy_payer");
        // Differs from the parent's phone, so that filling the field again on the click would show
        // up as a changed number.
        field->setText(QStringLiteral("620 12 34 56"));
        Q_EMIT field->textEdited(field->text());
        w.find<QPushButton>("djomy_chip_MOMO")->click();
        QCOMPARE(w.find<QLineEdit>("djomy_payer")->text(), QStringLiteral("620 12 34 56"));
        QVERIFY(w.find<QPushButton>("djomy_chip_MOMO")->property("selected").toBool());
        // Another method: its caption and hint; the typed number is the
        // collection part's business (it keeps it here).
        w.find<QPushButton>("djomy_chip_PAYCARD")->click();
        QVERIFY(w.find<QPushButton>("djomy_chip_PAYCARD")->property("selected").toBool());
        QVERIFY(!w.find<QPushButton>("djomy_chip_MOMO")->property("selected").toBool());
        QCOMPARE(w.find<QLineEdit>("djomy_payer")->text(), w.host.djomyPayerPhoneController().text());
        // The find() just above has already delivered the deferred deletions, so these pointers
        // stay good for the checks that follow. The list is not renewed: after another click it
        // would have to be fetched again.
        const QList<QLabel *> labels = w.section.findChildren<QLabel *>();
        const auto showsText = [&](const QString &text) {
            // Hidden labels are left out because a caption from the previous method could still be
            // among the children and make the last check fail wrongly.
            return std::any_of(labels.begin(), labels.end(), [&](QLabel *l) { return !l->isHidden() && l->text() == text; });
        };
        QVERIFY(showsText(inscription_djomy_section_test::tr("scolarite_djomy_paycard_account")));
        QVERIFY(showsText(inscription_djomy_section_test::tr("scolarite_djomy_paycard_account_hint")));
        QVERIFY(!showsText(inscription_djomy_section_test::tr("djomy_payer_number")));
        QCOMPARE(w.find<QLabel>("djomy_amount")->text().toUtf8(), QByteArray("5\u202F000 GNF"));
    }

    void rendersEachViewAtThreeWidths()
    {
        World w;
        w.f.backend.on("POST", "/djomy/payments/direct", ScriptedAnswer::json(200, Envelope().success(true).data(inscription_djomy_section_test::pendingOtpAnswer())));
        w.chooseGateway();
        // The callback checks at each width that the button doesn't stick out of the page. A
        // failing QVERIFY inside it returns from the lambda only, so the remaining widths are
        // still rendered and the test still ends as failed.
        testsupport::renderAtWidths(&w.page, QStringLiteral("inscription_djomy_choice"), 900, [&](int width) {
            QVERIFY(w.find<QPushButton>("djomy_collect")->width() <= width);
        });
        QCoro::waitFor(w.host.initiateDjomyPayment());
        QCOMPARE(w.section.view(), InscriptionDjomySection::View::Pending);
        testsupport::renderAtWidths(&w.page, QStringLiteral("inscription_djomy_pending_otp"), 900, [&](int width) {
            QVERIFY(w.find<QPushButton>("djomy_confirm_otp")->width() <= width);
        });
        // Unlike the other confirmations, this answer carries amount and no paid_amount, and the
        // collected view must still show 5000. The host asked for the same sum, so the check
        // doesn't tell which of the two was used.
        w.f.backend.on("POST", "/djomy/payments/{}/confirm-otp",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"transaction_id", "TX-42"}, {"status", "SUCCESS"}, {"amount", 5000}})));
        w.host.djomyOtpController().setText(QStringLiteral("1234"));
        QCoro::waitFor(w.host.confirmDjomyOtp());
        testsupport::renderAtWidths(&w.page, QStringLiteral("inscription_djomy_collected"), 600, [&](int) {
            QCOMPARE(w.find<QLabel>("djomy_paid_amount")->text().toUtf8(), QByteArray("5\u202F000 GNF"));
        });
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated .moc must be included after it;
// without that include the meta-object code is missing and the program doesn't link.
TAVELO_TEST(InscriptionDjomySectionTest)
#include "inscription_djomy_section_test.moc"
