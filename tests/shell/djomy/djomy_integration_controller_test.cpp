// The payment provider screen's controller over the real provider client and
// session on the fake back end: the number and amount rules, the status
// marks, a direct payment followed from PENDING to SUCCESS on an injected
// pause, the code accepted and refused, one refresh after a 401, nothing
// sent offline or for a transaction id that is not one path segment, an
// answer that is not JSON shown in the red message, hosted pages opened only
// over https, and the view key alone changing nothing.
#include "tests/shell/djomy/djomy_world.h"
#include "tests/support/test_registry.h"

#include "app/modules/djomy/utils/djomy_presentation.h"
#include "app/core/constants/djomy_palette.h"
#include "app/translations/app_translations.h"

using namespace app;
using djomyscreentest::DjomyWorld;
using djomyscreentest::djomyAccount;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;

namespace {

QString djomyText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// Fills the two fields a payment needs and leaves the method and description alone. The default
// payer is nine digits starting with 6, a form the number rules accept, so a test that uses it
// fails for its own reason and not for the number.
void djomyFillPayment(DjomyIntegrationController &c, const QString &payer = QStringLiteral("622000111"))
{
    c.amountField().setText(QStringLiteral("15000"));
    c.payerNumberField().setText(payer);
}

} // namespace

// Accounts come from the list in world.held, while provider calls go to the scripted back end. A
// test can therefore set the accounts directly and still check the real requests. Scripts and
// accounts are put in place before loadInitialData, which reads both the accounts and
// /djomy/config.
class DjomyIntegrationControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function, and after each row of a data-driven one, so services
    // registered by one DjomyWorld do not reach the next.
    void cleanup() { ServiceRegistry::instance().clear(); }

    // For OM and MOMO the wanted form is 00224 followed by the nine national digits; for PayCard
    // it is the national number with the country prefix removed. Each row gives one way of typing
    // it.
    void payerNumbers_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalised");
        // The plus sign and spaces go first, leaving 224622000111, and 00 is then put in front:
        // 00224622000111.
        QTest::newRow("+224 and nine digits") << "OM" << "+224 622 00 01 11" << "00224622000111";
        QTest::newRow("nine digits starting with 6") << "MOMO" << "622000111" << "00224622000111";
        QTest::newRow("224 then nine digits") << "OM" << "224622000111" << "00224622000111";
        QTest::newRow("already 00224") << "OM" << "00224622000111" << "00224622000111";
        // A leading 0 is not replaced by the country prefix. The number comes back unchanged, and
        // createPayment later refuses it, as refusedAmountSendsNothing shows.
        QTest::newRow("ten digits starting with 0") << "OM" << "0622000111" << "0622000111";
        QTest::newRow("dashes and spaces") << "OM" << "622-00-01-11" << "00224622000111";
        QTest::newRow("PayCard drops 00224") << "PAYCARD" << "00224123456789" << "123456789";
        // The method is given in lower case here, so the PayCard rule must not depend on case.
        QTest::newRow("PayCard drops 224") << "paycard" << "224123456789" << "123456789";
        QTest::newRow("PayCard national stays") << "PAYCARD" << "1234567" << "1234567";
    }
    void payerNumbers()
    {
        QFETCH(QString, method);
        QFETCH(QString, typed);
        DjomyWorld world;
        auto c = world.controller();
        // The method has to be chosen first because the result depends on it: 224 then nine digits
        // gains 00 under OM but loses 224 under PAYCARD.
        c->selectPaymentMethod(method);
        QTEST(c->normalizePayerNumber(typed), "normalised");
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("amount"); // 0: refused
        // Both decimal signs must give the same number: "1500,50" and "1500.5" are read as 1500.5.
        QTest::newRow("comma decimal") << "1500,50" << 1500.5;
        QTest::newRow("point decimal") << "1500.5" << 1500.5;
        QTest::newRow("whole") << "15000" << 15000.0;
        // Zero can be read as a number but is refused like text, so a caller that receives a value
        // knows it is above zero.
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("negative") << "-100" << 0.0;
        QTest::newRow("letters") << "mille" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(double, amount);
        const std::optional<double> read = DjomyIntegrationController::parseAmount(typed);
        // The 0 in the amount column means that an empty optional is expected: "-100" and "mille"
        // must both give no value, not a value of 0.
        QCOMPARE(read.has_value(), amount > 0);
        if (read)
            QCOMPARE(*read, amount);
    }

    // Each attempt has one fault. The first pairs a bad amount with a good number, the second a
    // good amount with a bad number, so each message points to its own check.
    void refusedAmountSendsNothing()
    {
        DjomyWorld world;
        world.held.accounts = {djomyAccount(5, "Djomy", "https://x.example", true)};
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        c->amountField().setText(QStringLiteral("-5"));
        c->payerNumberField().setText(QStringLiteral("622000111"));
        // Forgets the requests made while loading, so what is counted afterwards comes from the
        // payment attempts.
        world.f.backend.clearRequests();
        QCoro::waitFor(c->createPayment());
        QCOMPARE(c->errorMessage(), djomyText("djomy_amount_invalid"));
        c->amountField().setText(QStringLiteral("100"));
        c->payerNumberField().setText(QStringLiteral("0622000111"));
        QCoro::waitFor(c->createPayment());
        QCOMPARE(c->errorMessage(), djomyText("djomy_payer_format"));
        QCOMPARE(world.providerWrites(), 0);
    }

    void statusBadges_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("icon");
        QTest::newRow("SUCCESS") << "SUCCESS" << djomyText("djomy_status_success") << QColor(0x4C, 0xAF, 0x50) << "check";
        QTest::newRow("FAILED") << "FAILED" << djomyText("djomy_status_failed") << QColor(0xF4, 0x43, 0x36) << "alert-circle";
        // Statuses are matched without regard to case, so "created" gets the same label and mark
        // as CREATED.
        QTest::newRow("created, lower case") << "created" << djomyText("djomy_status_created") << QColor(0xFF, 0x8F, 0x00)
                                             << "clock";
        // A status outside the known ones is still shown, in upper case and with the neutral blue
        // info mark, so a new provider status does not pass for a success or a failure.
        QTest::newRow("unknown") << "Refunded" << "REFUNDED" << QColor(0x21, 0x96, 0xF3) << "info";
        // An empty status gives a dash, so the badge never appears without text.
        QTest::newRow("absent") << "" << "-" << QColor(0x21, 0x96, 0xF3) << "info";
    }
    void statusBadges()
    {
        QFETCH(QString, status);
        QTEST(DjomyPresentation::statusLabel(status), "label");
        QTEST(DjomyPresentation::statusColor(status), "color");
        QTEST(DjomyPresentation::statusIcon(status), "icon");
    }

    void amountsShownInFrancs_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("number") << QVariant(150000) << "150 000 GNF";
        // Text that reads as a number is formatted like one: "150000.0" loses its decimals and
        // shows the same as 150000.
        QTest::newRow("text with decimals") << QVariant("150000.0") << "150 000 GNF";
        // Zero is a known amount and must not be shown like a missing one, which gives a dash.
        QTest::newRow("zero fees") << QVariant(0) << "0 GNF";
        // Text that cannot be read as a number is passed through unchanged, so the user still sees
        // what was received.
        QTest::newRow("not a number") << QVariant("beaucoup") << "beaucoup";
        QTest::newRow("absent") << QVariant() << "-";
    }
    void amountsShownInFrancs()
    {
        QFETCH(QVariant, value);
        QTEST(DjomyPresentation::formatAmount(value), "shown");
    }

    void methodsFromConfiguration()
    {
        DjomyWorld world;
        // "om" is written in lower case and OM appears again in the second list. Upper-casing and
        // merging without duplicates, direct methods first, gives OM, KULU, CARD.
        world.config = QJsonObject{{"direct_payment_methods", QJsonArray{"om", "KULU"}},
                                   {"gateway_only_methods", QJsonArray{"CARD", "OM"}}};
        world.f.backend.on("GET", "/djomy/config", ScriptedAnswer::json(200, Envelope().success(true).data(world.config)));
        auto c = world.controller();
        // MOMO is chosen before the configuration arrives and is not among the offered methods.
        // Loading must then move the choice to the first one offered, OM, or the form would keep a
        // method that cannot be selected.
        c->selectPaymentMethod(QStringLiteral("MOMO"));
        QCoro::waitFor(c->loadInitialData());
        QCOMPARE(c->selectablePaymentMethods(), (QStringList{"OM", "KULU", "CARD"}));
        QCOMPARE(c->selectedMethod(), QStringLiteral("OM"));
        QVERIFY(c->methodIsGatewayOnly(QStringLiteral("card")));
    }

    void directPaymentPendingThenSuccess()
    {
        DjomyWorld world;
        // Account 4 comes first in the list, yet 5 is expected to be selected, so the choice is
        // not simply the first match.
        world.held.accounts = {djomyAccount(4, "Compte Djomy test", "https://x.example", false),
                               djomyAccount(5, "Passerelle Djomy", "https://y.example", true)};
        // The first answer leaves the payment open: PENDING with requires_otp puts the screen on
        // the code step until the status check replies.
        world.f.backend.on("POST", "/djomy/payments/direct",
                           ScriptedAnswer::json(201, Envelope().success(true).data(QJsonObject{
                                                         {"transaction_id", "TX-77"}, {"status", "PENDING"},
                                                         {"requires_otp", true}, {"amount", 15000}})));
        // This answer carries no transaction_id and no amount. The checks on TX-77 and 15000
        // further down hold only if it is merged into the first answer instead of replacing it.
        world.f.backend.on("GET", "/djomy/payments/{}/verify",
                           ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{
                                                         {"status", "SUCCESS"}, {"paid_amount", 15000}, {"fees", 150}})));
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        QCOMPARE(c->selectedApiId(), std::optional<qint64>(5));
        djomyFillPayment(*c, QStringLiteral("+224 622 00 01 11"));
        c->descriptionField().setText(QStringLiteral("  Essai  "));
        // -1 means the code step was not seen. The lambda writes just once, so later state changes
        // cannot overwrite the step caught during the wait.
        int pendingStep = -1;
        // Cleared right before the payment so that the list holds the pauses of createPayment
        // alone.
        world.waits.clear();
        // The status is checked only after the pause: the step while waiting
        // is the code step.
        auto options = c.get();
        // The intermediate state is gone by the time waitFor returns, so it has to be caught from
        // the signal while the coroutine runs.
        QObject::connect(options, &DjomyIntegrationController::stateChanged, options, [&]() {
            if (pendingStep < 0 && options->lastPayment() && options->awaitingOtp())
                pendingStep = options->paymentStep();
        });
        QCoro::waitFor(c->createPayment());
        QCOMPARE(pendingStep, 1);
        // One pause of four seconds was asked for, so the status was checked once and polling
        // ended at SUCCESS.
        QCOMPARE(world.waits, (QList<std::chrono::milliseconds>{std::chrono::seconds(4)}));
        const QJsonObject sent = world.f.backend.requestsTo("POST", "/djomy/payments/direct")[0].json().toObject();
        QCOMPARE(sent.value("payer_number").toString(), QStringLiteral("00224622000111"));
        QCOMPARE(sent.value("api_externe_id").toInteger(), 5);
        QCOMPARE(sent.value("description").toString(), QStringLiteral("Essai"));
        // The reference was left blank, so its key is left out of the body instead of being sent
        // empty.
        QVERIFY(!sent.contains("merchant_payment_reference"));
        QCOMPARE(sent.value("country_code").toString(), QStringLiteral("GN"));
        const auto verify = world.f.backend.requestsTo("GET", "/djomy/payments/{}/verify");
        QCOMPARE(verify.size(), 1);
        // The pattern accepts any id, so the route actually requested is compared to prove that
        // TX-77 from the first answer was used.
        QCOMPARE(verify[0].route, QStringLiteral("/djomy/payments/TX-77/verify"));
        QCOMPARE(c->paymentStep(), 2);
        // The first answer set requires_otp and the second does not mention it, so reaching
        // SUCCESS has to end the wait for a code by itself.
        QVERIFY(!c->awaitingOtp());
        QCOMPARE(c->successMessage(), djomyText("djomy_payment_success"));
        QVERIFY(c->errorMessage().isEmpty());
        QCOMPARE(c->lastPayment()->value("transaction_id").toString(), QStringLiteral("TX-77"));
        QCOMPARE(c->lastPayment()->value("amount").toInt(), 15000);
        QVERIFY(!c->isCreatingPayment());

        // A later check without fees drops them, keeps the amount asked.
        world.f.backend.on("GET", "/djomy/payments/{}/verify",
                           ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"status", "FAILED"}})));
        QCoro::waitFor(c->refreshPaymentStatus());
        // The two values are treated differently: the fees of 150 belonged to the previous check
        // and must go, while the amount of 15000 belongs to the payment itself and stays.
        QVERIFY(!c->lastPayment()->contains("fees"));
        QCOMPARE(c->lastPayment()->value("amount").toInt(), 15000);
        QCOMPARE(c->errorMessage(), djomyText("djomy_payment_failed_operator"));
        // The earlier success message must be cleared, or the screen would show success and
        // failure together.
        QVERIFY(c->successMessage().isEmpty());
    }

    void otpAcceptedAndRefused()
    {
        DjomyWorld world;
        world.held.accounts = {djomyAccount(5, "Djomy", "https://y.example", true)};
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        // Reopening a payment sends nothing here. The CREATED status is enough to wait for a code,
        // though the map has no requires_otp, and the screen moves to tab 1.
        c->loadPaymentFromHistory(QVariantMap{{"transaction_id", "TX-9"}, {"status", "CREATED"}});
        QVERIFY(c->awaitingOtp());
        QCOMPARE(c->selectedTab(), 1);

        // Three digits are refused on this side: the count of confirm requests stays at 0.
        c->otpField().setText(QStringLiteral("123"));
        QCoro::waitFor(c->confirmOtp());
        QCOMPARE(c->errorMessage(), djomyText("djomy_otp_invalid"));
        QCOMPARE(world.f.backend.count("POST", "/djomy/payments/{}/confirm-otp"), 0);

        world.f.backend.enqueue("POST", "/djomy/payments/{}/confirm-otp",
                                ScriptedAnswer::json(422, QJsonObject{{"success", false}, {"message", "Code OTP incorrect"}}));
        c->otpField().setText(QStringLiteral("123456"));
        QCoro::waitFor(c->confirmOtp());
        QCOMPARE(c->errorMessage(), QStringLiteral("Code OTP incorrect"));
        // A refused code leaves the payment waiting, so the user can try again without reopening
        // it.
        QVERIFY(c->awaitingOtp());

        world.f.backend.enqueue("POST", "/djomy/payments/{}/confirm-otp",
                                ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{{"status", "SUCCESS"}})));
        // The code is not typed again before this second attempt. The body checked below still
        // holds 123456, so a refusal must not empty the field.
        QCoro::waitFor(c->confirmOtp());
        QCOMPARE(c->successMessage(), djomyText("djomy_payment_success"));
        QVERIFY(c->errorMessage().isEmpty());
        QCOMPARE(c->paymentStep(), 2);
        const auto sent = world.f.backend.requestsTo("POST", "/djomy/payments/{}/confirm-otp");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].json().toObject().value("otp").toString(), QStringLiteral("123456"));
        QCOMPARE(sent[1].route, QStringLiteral("/djomy/payments/TX-9/confirm-otp"));
    }

    void unauthorisedTestRefreshesOnce()
    {
        DjomyWorld world;
        world.held.accounts = {djomyAccount(5, "Djomy", "https://y.example", true)};
        world.f.backend.on("POST", "/djomy/auth/test",
                           ScriptedAnswer::json(200, Envelope().success(true).message("Identifiants valides").data(
                                                         QJsonObject{{"client_id", "cli-1"}, {"base_url", "https://s.example"}})));
        // The first call gets a 401 and the scripted answer serves the repeat. That makes two test
        // requests around a single refresh, and a loop would show up as higher counts.
        world.f.routes->unauthorisedOnce("POST", "/djomy/auth/test");
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        QCoro::waitFor(c->testConnection());
        QCOMPARE(c->successMessage(), QStringLiteral("Identifiants valides"));
        QCOMPARE(c->testResult()->value("client_id").toString(), QStringLiteral("cli-1"));
        QCOMPARE(world.f.backend.count("POST", "/djomy/auth/test"), 2);
        QCOMPARE(world.f.backend.count("POST", "/auth/refresh"), 1);
    }

    void offlineSendsNothing()
    {
        DjomyWorld world;
        world.held.accounts = {djomyAccount(5, "Djomy", "https://y.example", true)};
        // Offline from before the load, so even the configuration must not be requested: the count
        // of zero below covers loading, paying and testing.
        world.f.goOffline();
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        djomyFillPayment(*c);
        QCoro::waitFor(c->createPayment());
        QCOMPARE(c->errorMessage(), QStringLiteral("Connexion requise"));
        QCoro::waitFor(c->testConnection());
        QCOMPARE(c->errorMessage(), QStringLiteral("Connexion requise"));
        QCOMPARE(world.djomyRequests(), 0);
        // The busy flags must be reset on this early exit too, or the screen would stay locked
        // after the connection returns.
        QVERIFY(!c->isCreatingPayment());
        QVERIFY(!c->isTesting());
    }

    void transactionOutsideOneSegmentSendsNothing()
    {
        DjomyWorld world;
        world.held.accounts = {djomyAccount(5, "Djomy", "https://y.example", true)};
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        // Loading reads /djomy/config, which would otherwise count in the zero expected below.
        world.f.backend.clearRequests();
        // "a/b" would turn the route into /djomy/payments/a/b/verify, a different path. The check
        // has to cover both the status request and the code confirmation, which place the id in
        // the same position.
        c->loadPaymentFromHistory(QVariantMap{{"transaction_id", "a/b"}, {"status", "PENDING"}});
        QCoro::waitFor(c->refreshPaymentStatus());
        // A valid six-digit code is typed so that the code rule cannot be what stops the
        // confirmation; the message must be the one about the transaction.
        c->otpField().setText(QStringLiteral("123456"));
        QCoro::waitFor(c->confirmOtp());
        QCOMPARE(c->errorMessage(), DjomyPaymentApiService::kBadTransaction);
        QCOMPARE(world.djomyRequests(), 0);
    }

    void answerThatIsNotJsonShowsAnAlert()
    {
        DjomyWorld world;
        world.held.accounts = {djomyAccount(5, "Djomy", "https://y.example", true)};
        // The status is 200, so success cannot be judged from the status alone; the body has to be
        // read as JSON before a payment is recorded.
        world.f.backend.on("POST", "/djomy/payments/direct", ScriptedAnswer::raw(200, "<html>proxy</html>", "text/html"));
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        djomyFillPayment(*c);
        QCoro::waitFor(c->createPayment());
        QCOMPARE(c->errorMessage(), DjomyPaymentApiService::kMalformedAnswer);
        // No payment is kept from an unreadable answer, so there is nothing to follow or confirm.
        QVERIFY(!c->lastPayment());
        QVERIFY(!c->isCreatingPayment());
    }

    void hostedPageOpensOnlyOverHttps_data()
    {
        QTest::addColumn<QString>("redirect");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("error");
        // The null QString means that no error is expected for this row.
        QTest::newRow("https") << "https://pay.example/checkout/1" << true << QString();
        QTest::newRow("plain http") << "http://pay.example/checkout/1" << false << djomyText("djomy_redirect_not_secure");
        // The rule accepts one scheme instead of listing bad ones, so a scheme nobody thought of
        // is refused like these.
        QTest::newRow("javascript") << "javascript:alert(1)" << false << djomyText("djomy_redirect_not_secure");
        QTest::newRow("file") << "file:///etc/passwd" << false << djomyText("djomy_redirect_not_secure");
    }
    void hostedPageOpensOnlyOverHttps()
    {
        QFETCH(QString, redirect);
        QFETCH(bool, opened);
        QFETCH(QString, error);
        DjomyWorld world;
        world.held.accounts = {djomyAccount(5, "Djomy", "https://y.example", true)};
        world.f.backend.on("POST", "/djomy/payments/gateway",
                           ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{
                                                         {"transaction_id", "G-1"}, {"redirect_url", redirect}})));
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        // Choosing CARD is what sends the payment to the gateway route and not the direct one.
        c->selectPaymentMethod(QStringLiteral("CARD"));
        djomyFillPayment(*c);
        QCoro::waitFor(c->createPayment());
        const auto sent = world.f.backend.requestsTo("POST", "/djomy/payments/gateway");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].json().toObject().value("allowed_payment_methods").toArray().first().toString(), QStringLiteral("CARD"));
        // The redirect is handed to an opener that records it, so a refused address must leave the
        // list empty as well as show the message.
        QCOMPARE(world.opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(world.opened.first(), QUrl(redirect));
        QCOMPARE(c->errorMessage(), error.isNull() ? QString() : error);
        // A hosted payment is finished on the provider's page, so no pause and no automatic status
        // check follow the request.
        QVERIFY(world.waits.isEmpty());
    }

    void viewKeyAloneChangesNothing()
    {
        // The world is built with the view key alone; the tests that pass no keys can make
        // payments.
        DjomyWorld world({QStringLiteral("afficher_api_externe")});
        // The URL ends in /webhook, the ending whose repair the accounts tests see proposed on
        // opening. Without the right to change accounts, that question must not be asked, hence
        // the check on confirmations at the end.
        world.held.accounts = {djomyAccount(5, "Djomy", "https://y.example/webhook", true)};
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        QVERIFY(!c->canConfigure());
        // Viewing still works: the account is listed even though it cannot be configured.
        QCOMPARE(c->djomyApis().size(), 1);
        c->clientIdField().setText(QStringLiteral("id"));
        c->clientSecretField().setText(QStringLiteral("secret"));
        QCoro::waitFor(c->saveCredentials());
        QCoro::waitFor(c->createDjomyPreset());
        QCoro::waitFor(c->testConnection());
        djomyFillPayment(*c);
        QCoro::waitFor(c->createPayment());
        // The message is read after four refused actions, so it speaks for the last one; the empty
        // lists and the zero count below cover the others.
        QCOMPARE(c->errorMessage(), djomyText("common_no_permission"));
        QCOMPARE(world.providerWrites(), 0);
        QVERIFY(world.held.updates.isEmpty());
        QVERIFY(world.held.creations.isEmpty());
        QVERIFY(world.f.ui.confirmations.isEmpty());
    }

    void noProviderAccount()
    {
        DjomyWorld world;
        // An account exists but is not one of this provider's, so it must be neither listed nor
        // selected.
        world.held.accounts = {djomyAccount(3, "SMS Orange", "https://sms.example", true)};
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        QVERIFY(c->djomyApis().isEmpty());
        QVERIFY(!c->selectedApiId());
        djomyFillPayment(*c);
        QCoro::waitFor(c->createPayment());
        QCOMPARE(c->errorMessage(), djomyText("djomy_select_api_required"));
        // No code was typed and no payment is open, yet the message is about the account, so the
        // account is checked before the code.
        QCoro::waitFor(c->confirmOtp());
        QCOMPARE(c->errorMessage(), djomyText("djomy_select_api_required"));
    }

    void webhookValues()
    {
        DjomyWorld world;
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        QCOMPARE(c->webhookUrl(), QStringLiteral("https://ecole.example/api/djomy/webhook"));
        QVERIFY(c->webhookIsLocal());
        QCOMPARE(c->webhookNgrokCommand(), QStringLiteral("ngrok http 9000 --region eu"));
        QVERIFY(c->webhookNgrokUrlTemplate().endsWith(QStringLiteral("/api/djomy/webhook")));
        // The flag is the text "true" and not a boolean, and it must not count as true.
        world.config = QJsonObject{{"webhook_is_local", "true"}};
        world.f.backend.on("GET", "/djomy/config", ScriptedAnswer::json(200, Envelope().success(true).data(world.config)));
        // The same controller loads again, so values missing from the new configuration must not
        // survive from the old one: the URL becomes empty and the command loses its region but
        // keeps port 9000.
        QCoro::waitFor(c->loadInitialData());
        QVERIFY(!c->webhookIsLocal());
        QCOMPARE(c->webhookNgrokCommand(), QStringLiteral("ngrok http 9000"));
        QVERIFY(c->webhookUrl().isEmpty());
    }

    void closedControllerWritesNothing()
    {
        DjomyWorld world;
        world.held.accounts = {djomyAccount(5, "Djomy", "https://y.example", true)};
        world.f.backend.on("POST", "/djomy/auth/test",
                           ScriptedAnswer::json(200, Envelope().success(true).message("ok").data(QJsonObject{})).withDelay(200));
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        // The task is started but not awaited. The answer is delayed by 200 ms, so the controller
        // is closed while the request is still under way.
        auto task = c->testConnection();
        c->close();
        // Waiting here lets the late answer arrive before the checks; without it they would pass
        // simply because nothing had come back. The task is moved because it cannot be copied.
        QCoro::waitFor(std::move(task));
        QVERIFY(c->successMessage().isEmpty());
        QVERIFY(!c->testResult());
    }
};

// As Q_OBJECT is used inside this .cpp file, the moc output must be included after the class
// definition.
TAVELO_TEST(DjomyIntegrationControllerTest)
#include "djomy_integration_controller_test.moc"
