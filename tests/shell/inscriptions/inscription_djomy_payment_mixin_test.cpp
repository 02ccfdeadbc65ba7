// The enrolment's online collection over the real provider client and
// session on the fake back end, with time driven by hand: a code then SUCCESS
// passes the save guard and outlives a change of method or account until a
// reset; the small-amount cap; polling at 3 s then every 8 s, skipped while
// the host saves, stopped after 30 minutes; the single check 4 s after a
// direct payment; a double press starts one payment; only https pages are
// opened, copied or shared; the sandbox payer numbers; a provider that is
// not enabled; a late check after a reset.
#include "tests/support/feature_fixture.h"
#include "tests/support/settle.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/modules/inscriptions/controllers/inscription_djomy_payment_mixin.h"
#include "app/services/djomy/djomy_payment_api_service.h"
#include "app/translations/app_translations.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

using namespace app;
using namespace std::chrono_literals;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;

namespace inscription_djomy_payment_mixin_test {

// The host looks accounts up by these ids. They differ so that a test can switch away from the
// payment provider and back, and 7 is also the value expected in `api_externe_id` of the request.
constexpr qint64 kProviderAccount = 7;
constexpr qint64 kOtherAccount = 8;

// A host as small as the mixin allows: every member it requires is a field
// the test sets.
class TestHost : public InscriptionDjomyPaymentMixin {
public:
    // The overrides below read these fields at each call and cache nothing, so a test can change
    // one between two steps, as the polling test does with `saving`.
    std::optional<qint64> selectedId;
    QList<QVariantMap> accounts;
    QString parentPhone;
    QList<QVariantMap> comptes;
    std::optional<qint64> compteId;
    bool saving = false;
    QString subject = QStringLiteral("Awa Camara");
    // The default stays under the 10 000 cap of the small-amount methods, so a test that is not
    // about the cap can pick any method.
    double amount = 5000;

    std::optional<qint64> selectedApiExterneInscription() const override { return selectedId; }
    void setSelectedApiExterneInscription(std::optional<qint64> id) override { selectedId = id; }
    QList<QVariantMap> apiExternesInscription() const override { return accounts; }
    QString djomyParentPhoneText() const override { return parentPhone; }
    QList<QVariantMap> djomyComptesJournaliers() const override { return comptes; }
    std::optional<qint64> djomyCompteJournalierId() const override { return compteId; }
    bool djomyHostSaving() const override { return saving; }
    QString djomyPaymentSubjectName() const override { return subject; }
    double djomyAmountToCollect() const override { return amount; }
    // Holds only what the host knows. The `channel` entry that the gateway tests find in the sent
    // metadata is not from here, so the mixin has to add it to this map.
    QVariantMap buildDjomyMetadata() const override
    {
        return {{QStringLiteral("eleve"), subject}, {QStringLiteral("amount"), amount}};
    }
};

// The id is stored as text while the selection is a number, so the mixin has to match "7" with 7
// to find the account. The url matters as well: the sandbox tests change nothing but this field to
// tell a sandbox account from a production one.
QVariantMap account(qint64 id, const QString &nom, const QString &url)
{
    return {{QStringLiteral("id"), QString::number(id)},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("type"), QStringLiteral("Paiement")},
            {QStringLiteral("url"), url}};
}

// The envelope only says that the request succeeded. The state of the payment is in `data`, which
// is why the same helper also carries PENDING and CANCELLED answers.
ScriptedAnswer paid(const QJsonObject &data)
{
    return ScriptedAnswer::json(200, Envelope().success(true).message("ok").data(data));
}

QString text(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

const QString kDirect = QStringLiteral("/djomy/payments/direct");
const QString kGateway = QStringLiteral("/djomy/payments/gateway");
// The braces stand for the transaction id, so a count on this route covers the checks of each
// payment in the test. The recorded request keeps the real path, for example
// /djomy/payments/TX-1/confirm-otp.
const QString kVerify = QStringLiteral("/djomy/payments/{}/verify");
const QString kConfirm = QStringLiteral("/djomy/payments/{}/confirm-otp");

// One complete set-up per test: fake back end, provider service, manual clock and host. The
// callbacks given to the host capture `this`, so a World must stay where it was built and not be
// copied or moved. `host` is declared last and so destroyed first, while the clock and the lists
// that its callbacks write to still exist.
struct World {
    World()
    {
        f.signIn({});
        service = ServiceRegistry::instance().put<DjomyPaymentApiService>(
            std::make_unique<DjomyPaymentApiService>(f.restContext()));
        QCoro::waitFor(service->onInit());
        // An empty configuration narrows nothing, so the tests can choose any of the methods. The
        // test of the configuration replaces this answer before it chooses the provider.
        f.backend.on("GET", "/djomy/config", ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{})));
        // By default a check finds the payment still pending, so it never ends a polling by
        // itself. Tests that need another outcome script this route again.
        f.backend.on("GET", kVerify, paid(QJsonObject{{"status", "PENDING"}}));
        host.setDjomyService(service);
        host.setDjomyTimerSource(&clock);
        // Records the address and reports success, so no browser starts and a test can compare
        // exactly what would have been opened.
        host.setDjomyUrlOpener([this](QUrl url) -> QCoro::Task<bool> {
            opened << url;
            co_return true;
        });
        host.setDjomyClipboard([this](const QString &copied) {
            clipboard << copied;
            return true;
        });
        host.setDjomyAllowLoopbackHttp(true);
        host.accounts = {account(kProviderAccount, QStringLiteral("Djomy Paiement"),
                                 QStringLiteral("https://sandbox-api.djomy.africa")),
                         account(kOtherAccount, QStringLiteral("Banque"), QStringLiteral("https://banque.example"))};
        // Nine digits once the spaces are left out, which passes the format check. Tests that need
        // the number to come from elsewhere clear this field first.
        host.djomyPayerPhoneController().setText(QStringLiteral("622 00 01 11"));
    }

    // Choosing the account starts the load of the configuration, which ends later in the event
    // loop. Waiting here keeps that load from changing the list of methods in the middle of a
    // test.
    void chooseProvider()
    {
        host.onDjomyApiExterneChanged(kProviderAccount);
        QTRY_VERIFY(host.djomyConfigLoaded());
    }

    int count(const char *method, const QString &route) const { return f.backend.count(QString::fromLatin1(method), route); }

    testsupport::FeatureFixture f;
    DjomyPaymentApiService *service = nullptr;
    // Starts at a fixed moment and moves only through `advance`, so delays, the 30 minute limit
    // and references built from the time give the same result on each run.
    ManualDjomyTimerSource clock{QDateTime(QDate(2026, 9, 1), QTime(8, 0))};
    QList<QUrl> opened;
    QStringList clipboard;
    TestHost host;
};

} // namespace inscription_djomy_payment_mixin_test

using namespace inscription_djomy_payment_mixin_test;

// Each slot builds its own World, so the tests share nothing but the service registry. A slot
// ending in `_data` supplies the rows for the slot of the same name, which runs once per row.
class InscriptionDjomyPaymentMixinTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and after each data row, once the local World is
    // gone. Without it the next World would register its service in a registry that still holds
    // the previous one.
    void cleanup() { ServiceRegistry::instance().clear(); }

    void codeThenSuccessPassesTheGuardAndOutlivesPaymentMeansChanges()
    {
        World w;
        // The test hands this port to nobody, yet expects the guard's warnings in it, so it has to
        // be alive before the guard is called.
        testsupport::FakeUiPort ui;
        w.chooseProvider();
        // With `requires_otp` true the start ends as soon as the answer is in. Without it the
        // coroutine would sleep on the manual clock, which nobody advances here, and the wait
        // below would not end.
        w.f.backend.on("POST", kDirect,
                       paid(QJsonObject{{"transaction_id", "TX-1"}, {"status", "PENDING"}, {"requires_otp", true}}));
        QCoro::waitFor(w.host.initiateDjomyPayment());

        QCOMPARE(w.host.djomyMessageKey(), QStringLiteral("djomy_payment_pending_otp"));
        QVERIFY(w.host.djomyAwaitingOtp());
        QVERIFY(!w.host.djomyInitiating());
        const QJsonObject sent = w.f.backend.requestsTo("POST", kDirect).first().json().toObject();
        QCOMPARE(sent.value("payer_number").toString(), QStringLiteral("622 00 01 11"));
        QCOMPARE(sent.value("payment_method").toString(), QStringLiteral("MOMO"));
        QCOMPARE(sent.value("amount").toDouble(), 5000.0);
        QCOMPARE(sent.value("api_externe_id").toInteger(), kProviderAccount);
        QCOMPARE(sent.value("context_type").toString(), QStringLiteral("inscription"));
        // The reference is the prefix followed by the clock's time in milliseconds. The comparison
        // can be exact because the manual clock has not moved since the start.
        QCOMPARE(sent.value("merchant_payment_reference").toString(),
                 QStringLiteral("INSCR-") + QString::number(w.clock.now().toMSecsSinceEpoch()));
        QCOMPARE(sent.value("metadata").toObject().value("eleve").toString(), QStringLiteral("Awa Camara"));

        // Not collected yet: the save is refused with the orange warning.
        QVERIFY(!w.host.ensureDjomyCollectedOrWarn());
        QCOMPARE(ui.notices.size(), 1);
        QCOMPARE(ui.notices.first().message, text("scolarite_djomy_required"));
        QCOMPARE(ui.notices.first().title, text("common_warning"));
        QCOMPARE(ui.notices.first().tone, WriteOutcome::Tone::Warning);

        // Three characters are refused before any request. The accepted code below also has a
        // letter, so the length decides here and not the letter: " 12a4 " loses its blanks and
        // goes out as the four characters "12a4".
        w.host.djomyOtpController().setText(QStringLiteral("12a"));
        QCoro::waitFor(w.host.confirmDjomyOtp());
        QCOMPARE(w.host.djomyMessageKey(), QStringLiteral("djomy_otp_invalid"));
        QCOMPARE(w.count("POST", kConfirm), 0);

        w.f.backend.on("POST", kConfirm, paid(QJsonObject{{"status", "SUCCESS"}, {"paid_amount", 5000}}));
        w.host.djomyOtpController().setText(QStringLiteral(" 12a4 "));
        QCoro::waitFor(w.host.confirmDjomyOtp());
        const QJsonObject confirm = w.f.backend.requestsTo("POST", kConfirm).first().json().toObject();
        QCOMPARE(confirm.value("otp").toString(), QStringLiteral("12a4"));
        QCOMPARE(w.f.backend.requestsTo("POST", kConfirm).first().route, QStringLiteral("/djomy/payments/TX-1/confirm-otp"));
        QVERIFY(w.host.isDjomyCollected());
        QCOMPARE(w.host.djomyMessageKey(), QStringLiteral("scolarite_djomy_collected"));
        // The merged transaction keeps the id of the payment.
        QCOMPARE(w.host.djomyCollectedTransactionId(), std::optional<QString>(QStringLiteral("TX-1")));
        QCOMPARE(w.host.djomyTransactionData()->value("paid_amount").toInt(), 5000);
        QVERIFY(w.host.ensureDjomyCollectedOrWarn());
        // Still the one notice from the first refusal: a guard that lets the save through says
        // nothing.
        QCOMPARE(ui.notices.size(), 1);

        // Changing the method, the daily account or the external account
        // keeps the collection for the save.
        w.host.onDjomyMethodChanged(QStringLiteral("OM"));
        w.host.onDjomyPaymentMeansChanged();
        // Goes to an account of another kind and back, the change most likely to clear the
        // payment. Only a collected payment survives it; the next test shows that a pending one is
        // dropped.
        w.host.onDjomyApiExterneChanged(kOtherAccount);
        w.host.onDjomyApiExterneChanged(kProviderAccount);
        QCOMPARE(w.host.djomySelectedMethod(), QStringLiteral("OM"));
        QVERIFY(w.host.isDjomyCollected());
        QCOMPARE(w.host.djomyTransactionId(), std::optional<QString>(QStringLiteral("TX-1")));
        QVERIFY(w.host.ensureDjomyCollectedOrWarn());

        // A new start would charge the payer twice: nothing is sent.
        QCoro::waitFor(w.host.initiateDjomyPayment());
        // Both entry points have to refuse, since the link would also open a second payment. The
        // counts below stay at the single direct request made at the beginning.
        QCoro::waitFor(w.host.generateDjomyPaymentLinkForParent());
        QCOMPARE(w.count("POST", kDirect), 1);
        QCOMPARE(w.count("POST", kGateway), 0);

        // The save or the form reset forgets it; the guard refuses again.
        w.host.resetDjomyCollection();
        QVERIFY(!w.host.djomyTransactionId());
        QVERIFY(!w.host.djomyCollectedTransactionId());
        QVERIFY(!w.host.ensureDjomyCollectedOrWarn());
        QCOMPARE(ui.notices.size(), 2);
    }

    void pendingCollectionIsForgottenOnPaymentMeansChange()
    {
        World w;
        w.chooseProvider();
        // The answer gives no status, and the host then reports PENDING for a direct payment. The
        // gateway tests show CREATED in the same case.
        w.f.backend.on("POST", kDirect, paid(QJsonObject{{"transaction_id", "TX-2"}, {"requires_otp", true}}));
        QCoro::waitFor(w.host.initiateDjomyPayment());
        QCOMPARE(w.host.djomyStatus(), QStringLiteral("PENDING"));
        QVERIFY(w.host.djomyTransactionPending());
        w.host.onDjomyMethodChanged(QStringLiteral("OM"));
        QVERIFY(!w.host.djomyTransactionData());
        QVERIFY(w.host.djomyStatus().isEmpty());
    }

    // The cap includes its limit: 10 000 still passes and 10 001 is refused. The 50 000 rows show
    // that it belongs to certain methods and is not a general maximum.
    void smallAmountCap_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("sent");
        QTest::newRow("SOUTRA_MONEY 10 000 passes") << "SOUTRA_MONEY" << 10000.0 << true;
        QTest::newRow("SOUTRA_MONEY 10 001 capped") << "SOUTRA_MONEY" << 10001.0 << false;
        QTest::newRow("PAYCARD 10 001 capped") << "PAYCARD" << 10001.0 << false;
        QTest::newRow("MOMO 50 000 passes") << "MOMO" << 50000.0 << true;
        QTest::newRow("CARD 50 000 passes") << "CARD" << 50000.0 << true;
    }
    void smallAmountCap()
    {
        QFETCH(QString, method);
        QFETCH(double, amount);
        QFETCH(bool, sent);
        World w;
        w.chooseProvider();
        w.f.backend.on("POST", kDirect, paid(QJsonObject{{"transaction_id", "TX-3"}, {"requires_otp", true}}));
        // CARD goes through the gateway and the other methods through the direct route, so both
        // are scripted. The test then adds up the two counts and needs no knowledge of which route
        // a method takes.
        w.f.backend.on("POST", kGateway,
                       paid(QJsonObject{{"transaction_id", "TX-3"}, {"redirect_url", "https://pay.example/tx3"}}));
        w.host.onDjomyMethodChanged(method);
        w.host.amount = amount;
        QCoro::waitFor(w.host.initiateDjomyPayment());
        const int requests = w.count("POST", kDirect) + w.count("POST", kGateway);
        QCOMPARE(requests, sent ? 1 : 0);
        if (!sent) {
            QCOMPARE(w.host.djomyMessageKey(), QStringLiteral("scolarite_djomy_amount_cap"));
            QCOMPARE(w.host.djomyMessage(),
                     AppTranslations::trParams(QStringLiteral("scolarite_djomy_amount_cap"),
                                               {{QStringLiteral("method"), w.host.djomyMethodLabel(method)},
                                                {QStringLiteral("max"), QStringLiteral("10 000")}}));
            // A refused start must also leave the initiating state, or the form would look busy
            // with a payment that was never sent.
            QVERIFY(!w.host.djomyInitiating());
        }
    }

    // Each row breaks one rule only, the amount in the first and the payer in the second, so the
    // message key shows which check refused.
    void refusedBeforeAnyRequest_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("payer");
        QTest::addColumn<QString>("key");
        QTest::newRow("nothing to collect") << 0.0 << "622000111" << "scolarite_payment_amount_invalid";
        // Eleven characters but only seven digits (6, 2, 2, 0, 0, 0, 1): the check has to count
        // digits, because a count of characters would let this number through.
        QTest::newRow("seven digits among signs") << 5000.0 << "+62 20-00 1" << "djomy_payer_format";
    }
    void refusedBeforeAnyRequest()
    {
        QFETCH(double, amount);
        QFETCH(QString, payer);
        World w;
        w.chooseProvider();
        w.host.amount = amount;
        w.host.djomyPayerPhoneController().setText(payer);
        QCoro::waitFor(w.host.initiateDjomyPayment());
        // QTEST compares with the `key` column of the current row, which is why that column is not
        // fetched above.
        QTEST(w.host.djomyMessageKey(), "key");
        QCOMPARE(w.count("POST", kDirect), 0);
    }

    void directPaymentChecksOnceFourSecondsLater()
    {
        World w;
        w.chooseProvider();
        // "true" as text is not the boolean: no code is awaited.
        w.f.backend.on("POST", kDirect, paid(QJsonObject{{"transaction_id", "TX-4"}, {"requires_otp", "true"}}));
        w.f.backend.on("GET", kVerify, paid(QJsonObject{{"status", "SUCCESS"}}));
        // The task is kept and not awaited yet: it will sleep on the manual clock, and waiting for
        // it here would block the lines that advance that clock.
        auto task = w.host.initiateDjomyPayment();
        // PENDING shows that the answer has been handled. Moving the clock earlier would use up
        // time before the four seconds have started to run.
        QTRY_COMPARE(w.host.djomyStatus(), QStringLiteral("PENDING"));
        w.clock.advance(3999ms);
        // Gives the event loop real time, so that a check sent too early would reach the back end
        // and be counted.
        QTest::qWait(20);
        QCOMPARE(w.count("GET", kVerify), 0);
        // The start counts as running through the whole pause, so the initiating state ends only
        // after the check has answered.
        QVERIFY(w.host.djomyInitiating());
        w.clock.advance(1ms);
        QCoro::waitFor(std::move(task));
        QCOMPARE(w.count("GET", kVerify), 1);
        QVERIFY(w.host.isDjomyCollected());
        QVERIFY(!w.host.djomyInitiating());
        // The direct payment starts no polling.
        QVERIFY(!w.host.djomyAutoRefreshActive());
    }

    void pollingRunsAtThreeThenEverySeconds()
    {
        World w;
        w.chooseProvider();
        // With the payer field empty, the link has to take the parent's number, and the request
        // below shows that it is sent as written, with prefix and spaces.
        w.host.djomyPayerPhoneController().clear();
        w.host.parentPhone = QStringLiteral("+224 622 00 01 11");
        // The blanks around the address are there on purpose: the clipboard must receive it
        // without them.
        w.f.backend.on("POST", kGateway,
                       paid(QJsonObject{{"transaction_id", "LINK-1"}, {"redirect_url", " https://pay.example/l/1 "}}));
        QCoro::waitFor(w.host.generateDjomyPaymentLinkForParent());

        const QJsonObject sent = w.f.backend.requestsTo("POST", kGateway).first().json().toObject();
        QCOMPARE(sent.value("payer_number").toString(), QStringLiteral("+224 622 00 01 11"));
        // A link for the parent offers all six methods, as the parent chooses on the page. A card
        // payment offers only CARD.
        QCOMPARE(sent.value("allowed_payment_methods").toArray().size(), 6);
        QCOMPARE(sent.value("metadata").toObject().value("channel").toString(), QStringLiteral("parent_link"));
        QVERIFY(sent.value("merchant_payment_reference").toString().startsWith(QStringLiteral("INSCR-LINK-")));
        QCOMPARE(w.host.djomyStatus(), QStringLiteral("CREATED"));
        QVERIFY(w.host.djomyParentLinkMode());
        QVERIFY(w.host.djomyHasShareableLink());
        QVERIFY(!w.host.djomyAwaitingOtp());
        // No share sheet: the address went to the clipboard.
        QCOMPARE(w.clipboard, QStringList{QStringLiteral("https://pay.example/l/1")});
        QCOMPARE(w.host.djomyMessageKey(), QStringLiteral("scolarite_djomy_parent_link_copied"));
        QVERIFY(w.host.djomyAutoRefreshActive());

        // The checks asked so far answered, and no other one was asked.
        const auto settle = [&w](int expected) {
            QTest::qWaitFor([&w, expected]() {
                return !w.host.djomyPollInFlight() && w.count("GET", kVerify) >= expected;
            }, testsupport::kSettleMs);
            // The first wait ends as soon as the expected count is reached, and for settle(0) that
            // is at once. These 30 ms let a surplus request appear, and the last line then demands
            // the exact count.
            QTest::qWait(30);
            const bool answered = testsupport::settleUntil([&w]() { return !w.host.djomyPollInFlight(); });
            return answered && !w.host.djomyPollInFlight() && w.count("GET", kVerify) == expected;
        };
        w.clock.advance(2999ms);
        QVERIFY(settle(0));
        w.clock.advance(1ms); // 3 s
        QVERIFY(settle(1));
        QTRY_COMPARE(w.host.djomyMessageKey(), QStringLiteral("scolarite_djomy_parent_link_auto_refresh"));
        w.clock.advance(4999ms);
        QVERIFY(settle(1));
        // The second check comes at 8 s and not at 3 + 8 = 11 s: the repeating timer starts
        // together with the first delay, so its ticks fall on 8, 16, 24 and so on.
        w.clock.advance(1ms); // 8 s
        QVERIFY(settle(2));
        w.host.saving = true;
        w.clock.advance(8s); // 16 s: the host saves, the tick is skipped
        QVERIFY(settle(2));
        w.host.saving = false;
        // A skipped tick is not made up for. The count goes from 2 to 3 here, one check for the
        // tick at 24 s and none for the one missed at 16 s.
        w.clock.advance(8s); // 24 s
        QVERIFY(settle(3));

        // Up to 30 minutes the ticks go on; the first one after stops.
        w.clock.advance(std::chrono::seconds(1800 - 24 - 1));
        // A check still under way would make `before` unreliable and could get in the way of the
        // tick at 1800 s, so it has to finish first.
        QTRY_VERIFY(!w.host.djomyPollInFlight());
        QVERIFY(w.host.djomyAutoRefreshActive());
        const int before = w.count("GET", kVerify);
        // 1800 is 225 times 8, so a tick falls exactly on the limit. The limit itself still
        // belongs to the window and this tick sends a check; the one at 1808 s ends the polling
        // without sending any.
        w.clock.advance(1s); // 1800 s: not past the window
        QVERIFY(settle(before + 1));
        QVERIFY(w.host.djomyAutoRefreshActive());
        w.clock.advance(8s); // 1808 s
        QVERIFY(!w.host.djomyAutoRefreshActive());
        QCOMPARE(w.host.djomyMessageKey(), QStringLiteral("scolarite_djomy_auto_refresh_timeout"));
        w.clock.advance(60s);
        QVERIFY(settle(before + 1));
        // Stopping has to cancel the timers and not just ignore their ticks, so none may be left
        // on the clock.
        QCOMPARE(w.clock.activeTimers(), 0);
    }

    // A card payment uses the gateway although it starts from the ordinary button: the page opens
    // at once and the same polling as for a parent link follows.
    void pollingStopsOnAFinalStatus()
    {
        World w;
        w.chooseProvider();
        w.host.onDjomyMethodChanged(QStringLiteral("CARD"));
        w.f.backend.on("POST", kGateway,
                       paid(QJsonObject{{"transaction_id", "CARD-1"}, {"redirect_url", "https://pay.example/c/1"}}));
        QCoro::waitFor(w.host.initiateDjomyPayment());
        QCOMPARE(w.opened, QList<QUrl>{QUrl(QStringLiteral("https://pay.example/c/1"))});
        QCOMPARE(w.host.djomyMessageKey(), QStringLiteral("scolarite_djomy_card_browser_hint"));
        const QJsonObject sent = w.f.backend.requestsTo("POST", kGateway).first().json().toObject();
        QCOMPARE(sent.value("allowed_payment_methods").toArray(), QJsonArray{"CARD"});
        QCOMPARE(sent.value("metadata").toObject().value("channel").toString(), QStringLiteral("card"));
        QVERIFY(w.host.djomyAutoRefreshActive());
        // Scripted before the first check at 3 s, so the first answer is already final. The clock
        // then moves on by 60 s, past several ticks, and the count must stay at one.
        w.f.backend.on("GET", kVerify, paid(QJsonObject{{"status", "CANCELLED"}}));
        w.clock.advance(3s);
        QTRY_VERIFY(!w.host.djomyAutoRefreshActive());
        QVERIFY(w.host.djomyTransactionFailed());
        QCOMPARE(w.host.djomyMessageKey(), QStringLiteral("djomy_payment_cancelled"));
        w.clock.advance(60s);
        QTest::qWait(20);
        QCOMPARE(w.count("GET", kVerify), 1);
    }

    void lateCheckAfterResetChangesNothing()
    {
        World w;
        w.chooseProvider();
        w.host.onDjomyMethodChanged(QStringLiteral("CARD"));
        w.f.backend.on("POST", kGateway,
                       paid(QJsonObject{{"transaction_id", "CARD-2"}, {"redirect_url", "https://pay.example/c/2"}}));
        // The delay leaves a gap between the request and its answer, and the reset is placed in
        // that gap. The PENDING answer would bring the transaction back if the host still applied
        // it.
        w.f.backend.on("GET", kVerify, paid(QJsonObject{{"status", "PENDING"}}).withDelay(150));
        QCoro::waitFor(w.host.initiateDjomyPayment());
        w.clock.advance(3s);
        // Waits until the request has reached the back end. A reset before that would test a check
        // that was never sent, not one that answers late.
        QTRY_COMPARE(w.count("GET", kVerify), 1);
        w.host.resetDjomyCollection();
        QVERIFY(testsupport::settleNetwork()); // the check's answer has come
        QVERIFY(!w.host.djomyTransactionData());
        QVERIFY(!w.host.djomyTransactionPending());
        QVERIFY(w.host.djomyMessage().isEmpty());
    }

    void doublePressStartsOnePayment()
    {
        World w;
        w.chooseProvider();
        w.f.backend.on("POST", kDirect,
                       paid(QJsonObject{{"transaction_id", "TX-5"}, {"requires_otp", true}}).withDelay(50));
        w.f.backend.on("POST", kGateway,
                       paid(QJsonObject{{"transaction_id", "L-5"}, {"redirect_url", "https://pay.example/l/5"}}));
        auto first = w.host.initiateDjomyPayment();
        // Already true when the call returns, because the coroutine runs up to its first
        // suspension before giving control back. That is what lets the second press, made before
        // any answer, be refused.
        QVERIFY(w.host.djomyInitiating());
        auto second = w.host.initiateDjomyPayment();
        auto link = w.host.generateDjomyPaymentLinkForParent();
        // The refused calls are awaited first: they have to end by themselves while the first
        // payment is still waiting for its delayed answer.
        QCoro::waitFor(std::move(second));
        QCoro::waitFor(std::move(link));
        QCoro::waitFor(std::move(first));
        QCOMPARE(w.count("POST", kDirect), 1);
        QCOMPARE(w.count("POST", kGateway), 0);
        QCOMPARE(w.host.djomyTransactionId(), std::optional<QString>(QStringLiteral("TX-5")));

        // The same for the parent link.
        w.host.resetDjomyCollection();
        auto linkOne = w.host.generateDjomyPaymentLinkForParent();
        auto linkTwo = w.host.generateDjomyPaymentLinkForParent();
        QCoro::waitFor(std::move(linkTwo));
        QCoro::waitFor(std::move(linkOne));
        QCOMPARE(w.count("POST", kGateway), 1);
    }

    // The address comes from the provider's answer, so the rows cover other schemes, plain http on
    // another host and an address that is empty once trimmed. The loopback row opens only because
    // World allows it.
    void onlySecurePagesAreOpened_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://pay.example/p/1" << true;
        QTest::newRow("loopback http (tests)") << "http://127.0.0.1:9/p/1" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("plain http elsewhere") << "http://pay.example/p/1" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("blanks") << "   " << false;
    }
    void onlySecurePagesAreOpened()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        World w;
        w.chooseProvider();
        w.host.onDjomyMethodChanged(QStringLiteral("CARD"));
        w.f.backend.on("POST", kGateway, paid(QJsonObject{{"transaction_id", "CARD-3"}, {"redirect_url", address}}));
        QCoro::waitFor(w.host.initiateDjomyPayment());
        QCOMPARE(w.opened.size(), opens ? 1 : 0);
        // Polling follows the page: if none was opened, nobody can pay and there is nothing to
        // check.
        QCOMPARE(w.host.djomyAutoRefreshActive(), opens);
        if (!opens) {
            QCOMPARE(w.host.djomyMessageKey(), QStringLiteral("djomy_no_redirect"));
            QVERIFY(!w.host.djomyHasShareableLink());
            // A transaction exists here even though its address was refused, so each later action
            // has to test the address again. None of the three may open or copy it, and the
            // message stays the same.
            QCoro::waitFor(w.host.openDjomyPaymentPortal());
            QCoro::waitFor(w.host.copyDjomyPaymentLink());
            QCoro::waitFor(w.host.shareDjomyPaymentLink());
            QVERIFY(w.opened.isEmpty());
            QVERIFY(w.clipboard.isEmpty());
            QCOMPARE(w.host.djomyMessageKey(), QStringLiteral("djomy_no_redirect"));
        }
    }

    void parentLinkWithoutSecurePageLeavesLinkMode()
    {
        World w;
        w.chooseProvider();
        w.f.backend.on("POST", kGateway, paid(QJsonObject{{"transaction_id", "L-6"}, {"redirect_url", "file:///tmp/x"}}));
        QCoro::waitFor(w.host.generateDjomyPaymentLinkForParent());
        QCOMPARE(w.host.djomyMessageKey(), QStringLiteral("djomy_no_redirect"));
        // The link mode must not remain after a failed start, or the form would go on showing a
        // link that does not exist.
        QVERIFY(!w.host.djomyParentLinkMode());
        QVERIFY(!w.host.djomyAutoRefreshActive());
        QVERIFY(w.clipboard.isEmpty());
    }

    // A test number is filled in only when four conditions meet: a sandbox address, an empty payer
    // field, a method that has such a number, and numbers that were set. Each of the last four
    // rows breaks one of them, and a number already typed is kept.
    void sandboxPayerNumbers_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("payer");
        QTest::newRow("sandbox, empty field, Soutra") << "https://sandbox-api.djomy.africa" << "" << "SOUTRA_MONEY" << true
                                                      << "611000001";
        QTest::newRow("sandbox, empty field, PayCard") << "https://sandbox-api.djomy.africa" << "" << "PAYCARD" << true
                                                       << "622000002";
        QTest::newRow("sandbox, typed number kept") << "https://sandbox-api.djomy.africa" << "664000000" << "SOUTRA_MONEY"
                                                    << true << "664000000";
        QTest::newRow("production account") << "https://api.djomy.africa" << "" << "PAYCARD" << true << "";
        QTest::newRow("sandbox, other method") << "https://sandbox-api.djomy.africa" << "" << "OM" << true << "";
        QTest::newRow("no numbers set") << "https://sandbox-api.djomy.africa" << "" << "SOUTRA_MONEY" << false << "";
    }
    void sandboxPayerNumbers()
    {
        QFETCH(QString, url);
        QFETCH(QString, typed);
        QFETCH(QString, method);
        QFETCH(bool, configured);
        World w;
        w.host.accounts = {account(kProviderAccount, QStringLiteral("Djomy"), url)};
        if (configured)
            w.host.setDjomySandboxPayerNumbers(QStringLiteral("611000001"), QStringLiteral("622000002"));
        // Replaces the number that World puts in the field. Left there, it would count as typed
        // and no row could show a test number being filled in.
        w.host.djomyPayerPhoneController().setText(typed);
        w.chooseProvider();
        w.host.onDjomyMethodChanged(method);
        QTEST(w.host.djomyPayerPhoneController().text(), "payer");
    }

    void providerNotEnabledAllowsAnotherMethodAtOnce()
    {
        World w;
        w.chooseProvider();
        // This answer serves the first payment only; the one scripted further down serves the
        // second, made with another method.
        w.f.backend.enqueue("POST", kDirect,
                            ScriptedAnswer::json(422, Envelope().success(false).message(
                                                          "Provider not found for reference: kulu")));
        QCoro::waitFor(w.host.initiateDjomyPayment());
        QCOMPARE(w.host.djomyStatus(), QStringLiteral("FAILED"));
        // The failure leaves no transaction behind, which is what allows a new start at once. A
        // transaction that was kept could hold the payer back although nothing was charged.
        QVERIFY(!w.host.djomyTransactionData());
        // No method is chosen in this test, so the KULU label expected here corresponds to the
        // reference `kulu` in the text of the refusal.
        QCOMPARE(w.host.djomyMessage(),
                 AppTranslations::trParams(QStringLiteral("scolarite_djomy_provider_unavailable"),
                                           {{QStringLiteral("method"), w.host.djomyMethodLabel(QStringLiteral("KULU"))}}));
        w.f.backend.on("POST", kDirect, paid(QJsonObject{{"transaction_id", "TX-7"}, {"requires_otp", true}}));
        w.host.onDjomyMethodChanged(QStringLiteral("OM"));
        QCoro::waitFor(w.host.initiateDjomyPayment());
        QCOMPARE(w.count("POST", kDirect), 2);
        QVERIFY(w.host.djomyTransactionPending());
    }

    void configurationNarrowsTheMethods()
    {
        World w;
        w.f.backend.on("GET", "/djomy/config",
                       ScriptedAnswer::json(200, Envelope().success(true).data(QJsonObject{
                                                     {"payment_methods", QJsonArray{"MOMO", "YMO"}},
                                                     {"otp_payment_methods", QJsonArray{"MOMO", ""}}})));
        // Chosen before the configuration is loaded and absent from its list, so the load has to
        // move the selection to a method that remains, here MOMO.
        w.host.onDjomyMethodChanged(QStringLiteral("OM"));
        w.chooseProvider();
        // The answer also lists YMO, which does not get into the methods, and the empty entry
        // among the code methods is dropped as well.
        QCOMPARE(w.host.djomyMethods(), QStringList{QStringLiteral("MOMO")});
        QCOMPARE(w.host.djomySelectedMethod(), QStringLiteral("MOMO"));
        QCOMPARE(w.host.djomyOtpMethods(), QStringList{QStringLiteral("MOMO")});
        // Asked once for the host's life.
        w.host.onDjomyApiExterneChanged(kProviderAccount);
        QTest::qWait(20);
        QCOMPARE(w.count("GET", "/djomy/config"), 1);
    }

    // The only test on the real timer source, so it takes real time. It covers what the manual
    // clock replaces elsewhere: repeating, cancelling and sleeping.
    void runningTimersFireAndCancel()
    {
        DjomyTimerSource source;
        int ticks = 0;
        const int repeating = source.start(5ms, true, [&ticks]() { ++ticks; });
        QTRY_VERIFY(ticks >= 2);
        source.cancel(repeating);
        // Read right after the cancel, with no event loop in between, so any tick that came later
        // would show as a difference.
        const int seen = ticks;
        QTest::qWait(30);
        QCOMPARE(ticks, seen);
        QElapsedTimer elapsed;
        elapsed.start();
        QCoro::waitFor(source.sleep(20ms));
        // `elapsed` gives whole milliseconds, so a wait just short of 20 ms reads as 19; the check
        // leaves room for that.
        QVERIFY(elapsed.elapsed() >= 19);
    }

    void methodSuggestedFromTheDailyAccount_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("methode");
        QTest::addColumn<QString>("method");
        QTest::newRow("Orange") << "Caisse Orange" << "" << "OM";
        QTest::newRow("MTN") << "Compte MTN" << "" << "MOMO";
        QTest::newRow("Visa") << "Banque Visa" << "" << "CARD";
        QTest::newRow("method om") << "Caisse" << "om" << "OM";
        // Neither the name nor the payment method of this account is recognised, so the KULU
        // chosen at the start of the test must remain.
        QTest::newRow("nothing known") << "Caisse" << "especes" << "KULU";
    }
    void methodSuggestedFromTheDailyAccount()
    {
        QFETCH(QString, nom);
        QFETCH(QString, methode);
        World w;
        // Starts from a method that no recognised row expects, so a suggestion is always visible
        // as a change.
        w.host.onDjomyMethodChanged(QStringLiteral("KULU"));
        w.host.djomyPayerPhoneController().clear();
        w.host.comptes = {{{QStringLiteral("id"), QStringLiteral("31")},
                           {QStringLiteral("nom_compte"), nom},
                           {QStringLiteral("methode_paiement"), methode},
                           {QStringLiteral("numero_compte"), QStringLiteral(" 620111222 ")}}};
        // The number 31 has to match the text "31" in the account above, as with the external
        // accounts.
        w.host.compteId = 31;
        // A second possible source for the payer number. The account's own number must win over
        // it, and it arrives without the blanks around it.
        w.host.parentPhone = QStringLiteral("+224 655 00 00 00");
        w.chooseProvider();
        QTEST(w.host.djomySelectedMethod(), "method");
        QCOMPARE(w.host.djomyPayerPhoneController().text(), QStringLiteral("620111222"));
    }
};

// The .moc file is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same translation unit.
TAVELO_TEST(InscriptionDjomyPaymentMixinTest)
#include "inscription_djomy_payment_mixin_test.moc"
