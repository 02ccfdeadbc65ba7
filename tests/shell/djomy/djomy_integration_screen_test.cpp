// "/djomy-integration" as the user sees it: the page at 390, 800 and 1280 px
// on each tab (PNGs saved when TAVELO_SHOTS_DIR is set), the payment tab in
// one column at 899 px and two from 900 px, the code panel and status card
// following the current payment, the loading ring, the credentials never
// filled from a stored account, the copy buttons putting the exact text on
// the clipboard, the back end's tunnel command shown as marked plain text,
// and the route declared behind its key.
#include "tests/shell/djomy/djomy_world.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_registry.h"

#include "app/modules/djomy/djomy_feature.h"
#include "app/modules/djomy/views/djomy_config_tab.h"
#include "app/modules/djomy/views/djomy_integration_view.h"
#include "app/modules/djomy/views/djomy_payment_tab.h"
#include "app/translations/app_translations.h"
#include "app/utils/djomy_provider_settings.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

using namespace app;
using djomyscreentest::DjomyWorld;
using djomyscreentest::djomyAccount;
using testsupport::Envelope;
using testsupport::ScriptedAnswer;


namespace {

// Expected wording goes through the same translation lookup, so checks compare against the loaded
// language rather than a fixed sentence.
QString djomyScreenText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// Searches the whole tree below root and returns null when no child of type W carries that object
// name. Asking for QWidget also matches its subclasses. A non-null result says only that the
// widget was built: a hidden one is found too, which is why visibility is tested separately with
// shown().
template<class W>
W *djomyFind(QWidget *root, const char *name)
{
    return root->findChild<W *>(QString::fromLatin1(name));
}

} // namespace

// The screen tests follow one pattern: build a DjomyWorld, set its accounts and answers, take a
// controller, finish a load, then build the view or the tab on it. Keep that order of declaration.
// Locals are destroyed in reverse, so the view goes before the controller it was built on, and the
// controller before the world its hooks point into.
class DjomyIntegrationScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this after each test function and each data row. DjomyWorld puts its service in
    // the process-wide registry, which would otherwise keep it after the world it was built from
    // is gone.
    void cleanup() { ServiceRegistry::instance().clear(); }

    void rendersEachTabAtThreeWidths()
    {
        DjomyWorld world;
        // One account with credentials and one without, so the page is drawn with both kinds in
        // the account list.
        world.held.accounts = {djomyAccount(5, "Passerelle Djomy", "https://api.example/webhook", true),
                               djomyAccount(6, "Djomy secours", "https://api2.example", false)};
        // Takes the place of the empty payment list scripted by DjomyWorld. The second entry
        // carries nothing but an unknown status, which exercises the fallback title checked at the
        // end.
        world.f.backend.on("GET", "/djomy/payments",
                           ScriptedAnswer::json(200, Envelope().success(true).data(QJsonArray{
                                                         QJsonObject{{"transaction_id", "TX-1"}, {"status", "SUCCESS"},
                                                                     {"amount", 25000}, {"payment_method", "OM"},
                                                                     {"payer_number", "00224622000111"}},
                                                         QJsonObject{{"status", "weird"}}})));
        world.f.ui.confirmAnswer = false;
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        // The same TX-1 is SUCCESS in the scripted history and FAILED here, so the badge check
        // below proves that the panel follows the map passed in, not the list.
        c->loadPaymentFromHistory(QVariantMap{{"transaction_id", "TX-1"}, {"status", "FAILED"}, {"amount", "25000"},
                                              {"fees", 0}, {"provider_reference", "PR-9"}});
        DjomyIntegrationView view(*c);
        const char *names[] = {"djomy_config", "djomy_payment", "djomy_history"};
        for (int tab = 0; tab < 3; ++tab) {
            c->selectTab(tab);
            // A failed QVERIFY or QCOMPARE returns from the callback alone: the test is marked as
            // failed, but the code after the callback still runs. Later steps therefore cannot
            // count on these checks having passed.
            testsupport::renderAtWidths(&view, QString::fromLatin1(names[tab]), 844, [&](int) {
                auto *tabs = view.findChild<QStackedWidget *>();
                QVERIFY(tabs);
                QVERIFY(testsupport::shown(djomyFind<QWidget>(&view, "djomyHeader")));
                QVERIFY(testsupport::shown(djomyFind<QWidget>(&view, "djomyTabChip0")));
                // Chip numbers equal the index given to selectTab, so tab 1 must leave
                // djomyTabChip1 checked. The temporary byte array behind constData() lives until
                // the end of the full expression, long enough for the lookup.
                QVERIFY(djomyFind<QPushButton>(&view, QStringLiteral("djomyTabChip%1").arg(tab).toLatin1().constData())->isChecked());
            });
        }
        // The failed payment: red badge, help panel with the provider's reference.
        c->selectTab(1);
        auto *badge = djomyFind<QLabel>(&view, "djomyStatusBadge");
        QCOMPARE(badge->text(), djomyScreenText("djomy_status_failed"));
        QVERIFY(djomyFind<QWidget>(&view, "djomyFailedHelp"));
        QCOMPARE(djomyFind<QLabel>(&view, "djomyFailedReference")->text(),
                 djomyScreenText("djomy_provider_reference") + QStringLiteral(": PR-9"));
        // A value of zero still gets its row (fees is 0 in the map), while a key absent from the
        // map, here paid_amount, gets none.
        QVERIFY(djomyFind<QWidget>(&view, "djomyDetail_fees"));
        QVERIFY(!djomyFind<QWidget>(&view, "djomyDetail_paid_amount"));
        // History: an entry without reference nor id is titled "-".
        c->selectTab(2);
        // The two checks by index rely on the labels being found in the order of the scripted
        // entries.
        const auto titles = view.findChildren<QLabel *>(QStringLiteral("djomyHistoryTitle"));
        QCOMPARE(titles.size(), 2);
        QCOMPARE(titles[0]->text(), QStringLiteral("TX-1"));
        QCOMPARE(titles[1]->text(), QStringLiteral("-"));
    }

    // QtTest pairs this with paymentTabColumns through the _data suffix and runs that function
    // once per row. The column names and types here must match the QFETCH lines there.
    void paymentTabColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("two");
        QTest::newRow("899") << 899 << false;
        QTest::newRow("900") << 900 << true;
    }
    void paymentTabColumns()
    {
        QFETCH(int, width);
        QFETCH(bool, two);
        DjomyWorld world;
        world.held.accounts = {djomyAccount(5, "Djomy", "https://y.example", true)};
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        // A payment has to be loaded first, because the right column stays hidden without one. The
        // status is in lower case here and in capitals in other tests.
        c->loadPaymentFromHistory(QVariantMap{{"transaction_id", "TX-2"}, {"status", "created"}});
        // The tab is built alone, without the surrounding view, so the tested width is the tab's
        // own.
        DjomyPaymentTab tab(*c);
        testsupport::renderAtWidth(&tab, QStringLiteral("djomy_payment_tab"), width, 900, [&](int) {
            QCOMPARE(tab.twoColumns(), two);
            QWidget *left = djomyFind<QWidget>(&tab, "djomyPaymentLeft");
            QWidget *right = djomyFind<QWidget>(&tab, "djomyPaymentRight");
            QVERIFY(testsupport::shown(right));
            if (two) {
                // x() and y() are relative to the parent widget, so these comparisons need both
                // columns to share one parent.
                QCOMPARE(left->y(), right->y());
                QVERIFY(right->x() > left->x());
                QVERIFY(left->width() > right->width());
            } else {
                QVERIFY(right->y() > left->y());
            }
            // "created" awaits a code: its panel shows, step 2 is active.
            QVERIFY(testsupport::shown(djomyFind<QWidget>(&tab, "djomyOtpPanel")));
            // The step state is read from dynamic properties. An unset property reads as false, so
            // the positive check is the one that shows the property is really set.
            QVERIFY(djomyFind<QLabel>(&tab, "djomyStep2")->property("djomyActive").toBool());
            QVERIFY(!djomyFind<QLabel>(&tab, "djomyStep3")->property("djomyActive").toBool());
        });
    }

    // Starts with no payment, switches the method and types a number, then loads a successful
    // payment into the same tab to check that an existing tab is brought up to date.
    void paymentTabFollowsTheMethodAndThePayment()
    {
        DjomyWorld world;
        world.held.accounts = {djomyAccount(5, "Djomy", "https://y.example", true)};
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        DjomyPaymentTab tab(*c);
        // This callback clicks and types, so it depends on running once: a second pass would add
        // the number to the text already in the field.
        testsupport::renderAtWidth(&tab, QStringLiteral("djomy_payment_empty"), 800, 900, [&](int) {
            QVERIFY(!testsupport::shown(djomyFind<QWidget>(&tab, "djomyPaymentRight")));
            QVERIFY(!testsupport::shown(djomyFind<QWidget>(&tab, "djomyOtpPanel")));
            QVERIFY(!testsupport::shown(djomyFind<QWidget>(&tab, "djomyNewPayment")));
            QVERIFY(testsupport::shown(djomyFind<QWidget>(&tab, "djomySandboxInfo")));
            QVERIFY(!testsupport::shown(djomyFind<QWidget>(&tab, "djomyGatewayInfo")));
            // CARD is listed under gateway_only_methods in the world's config and OM under
            // direct_payment_methods. click() runs the connected slots before returning, so the
            // next line already sees the switched panels.
            djomyFind<QAbstractButton>(&tab, "djomyMethod_CARD")->click();
            QVERIFY(testsupport::shown(djomyFind<QWidget>(&tab, "djomyGatewayInfo")));
            QVERIFY(!testsupport::shown(djomyFind<QWidget>(&tab, "djomySandboxInfo")));
            QCOMPARE(djomyFind<QPushButton>(&tab, "djomyCreateButton")->text(), djomyScreenText("djomy_open_portal"));
            // Typing spaces shows where the number goes.
            auto *payer = djomyFind<QLineEdit>(&tab, "djomyPayer");
            djomyFind<QAbstractButton>(&tab, "djomyMethod_OM")->click();
            // The preview drops the spaces and adds the 00224 prefix: "622 00 01 11" becomes
            // 622000111, then 00224622000111. The controller keeps the text exactly as typed,
            // which the last check pins down.
            QTest::keyClicks(payer, QStringLiteral("622 00 01 11"));
            tab.refresh();
            auto *preview = djomyFind<QLabel>(&tab, "djomyPhonePreview");
            QVERIFY(testsupport::shown(preview));
            QVERIFY(preview->text().endsWith(QStringLiteral("00224622000111")));
            QCOMPARE(c->payerInput(), QStringLiteral("622 00 01 11"));
        });
        c->loadPaymentFromHistory(QVariantMap{{"transaction_id", "TX-3"}, {"status", "SUCCESS"}});
        // The payment changed after the tab was built, so the tab is refreshed explicitly before
        // its widgets are read.
        tab.refresh();
        QVERIFY(djomyFind<QWidget>(&tab, "djomySuccessBanner"));
        QVERIFY(djomyFind<QLabel>(&tab, "djomyStep1")->property("djomyDone").toBool());
        QVERIFY(djomyFind<QLabel>(&tab, "djomyStep2")->property("djomyDone").toBool());
        QVERIFY(djomyFind<QLabel>(&tab, "djomyStep3")->property("djomyActive").toBool());
    }

    void loadingRingUntilAccountsAreKnown()
    {
        DjomyWorld world;
        // The delay keeps the load unfinished while the first page check runs; with an immediate
        // answer the ring could be gone already.
        world.f.backend.on("GET", "/djomy/config",
                           ScriptedAnswer::json(200, Envelope().success(true).data(world.config)).withDelay(300));
        world.held.accounts = {djomyAccount(5, "Djomy", "https://y.example", true)};
        auto c = world.controller();
        DjomyIntegrationView view(*c);
        // findChild prefers the shallowest match, so this is the outer stack that switches between
        // ring and content, not one nested in a page.
        auto *pages = view.findChild<QStackedWidget *>();
        // A QCoro task starts running when called and stops at its first suspension, so the load
        // is under way here without the event loop having turned. The task is kept in order to be
        // awaited after the check.
        auto task = c->loadInitialData();
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("djomyLoading"));
        QCoro::waitFor(std::move(task));
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("djomyContent"));
        // A reload with accounts known keeps the page.
        auto again = c->loadInitialData();
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("djomyContent"));
        // The second load is awaited as well, so that its coroutine does not outlive the
        // controller it works on.
        QCoro::waitFor(std::move(again));
    }

    void credentialsAreNeverFilledAndCopiesAreExact()
    {
        DjomyWorld world;
        ApiExterne stored = djomyAccount(5, "Djomy", "https://y.example", true);
        // djomyAccount sets only the flags saying that credentials exist. Real values are stored
        // here so that a leak into a field or label could be detected.
        stored.token = QStringLiteral("stored-client-id");
        stored.secretKey = QStringLiteral("stored-secret");
        world.held.accounts = {stored};
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        c->selectTab(0);
        DjomyIntegrationView view(*c);
        testsupport::renderAtWidth(&view, QStringLiteral("djomy_config_local_webhook"), 800, 1400, [&](int) {
            auto *clientId = djomyFind<QLineEdit>(&view, "djomyClientId");
            auto *secret = djomyFind<QLineEdit>(&view, "djomyClientSecret");
            QVERIFY(clientId->text().isEmpty());
            QVERIFY(secret->text().isEmpty());
            QCOMPARE(secret->echoMode(), QLineEdit::Password);
            QCOMPARE(secret->placeholderText(), djomyScreenText("djomy_secret_kept_hint"));
            // The labels are searched for the stored values themselves, so showing one inside a
            // longer sentence fails too.
            for (QLabel *label : view.findChildren<QLabel *>()) {
                QVERIFY(!label->text().contains(QStringLiteral("stored-secret")));
                QVERIFY(!label->text().contains(QStringLiteral("stored-client-id")));
            }
            QVERIFY(djomyFind<QLabel>(&view, "djomyCredentialsChip")->property("djomyValid").toBool());
            auto *choice = djomyFind<QComboBox>(&view, "djomyAccountChoice");
            QCOMPARE(choice->itemText(0), QStringLiteral("Djomy ✓"));

            // Each click overwrites the one shared clipboard, so every comparison must directly
            // follow its own click.
            djomyFind<QPushButton>(&view, "djomyWebhookCopy")->click();
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://ecole.example/api/djomy/webhook"));
            djomyFind<QPushButton>(&view, "djomyNgrokCopy")->click();
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ngrok http 9000 --region eu"));
            djomyFind<QPushButton>(&view, "djomyDocsButton")->click();
            QCOMPARE(QGuiApplication::clipboard()->text(), DjomyProviderSettings::documentationUrl());

            // The tunnel command: plain text, marked as the server's.
            QVERIFY(testsupport::shown(djomyFind<QWidget>(&view, "djomyServerSupplied")));
            auto *terminal = djomyFind<QLabel>(&view, "djomyTerminalText");
            QCOMPARE(terminal->textFormat(), Qt::PlainText);
            // The check stops at the equals sign, leaving the value exported in step 2 untested
            // here.
            QVERIFY(terminal->text().startsWith(QStringLiteral("1. ngrok http 9000 --region eu\n2. export DJOMY_WEBHOOK_URL=")));
        });
    }

    void markupFromTheServerStaysText()
    {
        DjomyWorld world;
        world.config.insert("webhook_ngrok_command", "<b>rm -rf /</b><a href='x'>clic</a>");
        // The world's constructor scripted its answer before the command was changed, so the route
        // has to be scripted again with the new config.
        world.f.backend.on("GET", "/djomy/config", ScriptedAnswer::json(200, Envelope().success(true).data(world.config)));
        world.held.accounts = {djomyAccount(5, "<i>Djomy</i>", "https://y.example", false)};
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        c->selectTab(0);
        DjomyIntegrationView view(*c);
        testsupport::renderAtWidth(&view, QStringLiteral("djomy_config_markup"), 390, 1400, [&](int) {
            auto *terminal = djomyFind<QLabel>(&view, "djomyTerminalText");
            QVERIFY(terminal->text().contains(QStringLiteral("<b>rm -rf /</b>")));
            // With its default automatic format a QLabel would detect these tags and render them.
            // Plain text keeps them as visible characters, so both the text and the format are
            // checked.
            QCOMPARE(terminal->textFormat(), Qt::PlainText);
            QVERIFY(!djomyFind<QLabel>(&view, "djomyCredentialsChip")->property("djomyValid").toBool());
            QCOMPARE(djomyFind<QComboBox>(&view, "djomyAccountChoice")->itemText(0),
                     QStringLiteral("<i>Djomy</i> (sans identifiants)"));
        });
    }

    void readOnlyWithoutTheConfigurationRight()
    {
        DjomyWorld world({QStringLiteral("afficher_api_externe")});
        // The account does have credentials, so the disabled buttons below come from the missing
        // modifier_configuration right and not from an incomplete account.
        world.held.accounts = {djomyAccount(5, "Djomy", "https://y.example", true)};
        auto c = world.controller();
        QCoro::waitFor(c->loadInitialData());
        c->selectTab(0);
        DjomyIntegrationView view(*c);
        testsupport::renderAtWidth(&view, QStringLiteral("djomy_config_read_only"), 800, 1200, [&](int) {
            QVERIFY(!testsupport::shown(djomyFind<QWidget>(&view, "djomyCredentials")));
            QVERIFY(testsupport::shown(djomyFind<QWidget>(&view, "djomyReadOnlyNote")));
            QVERIFY(!djomyFind<QPushButton>(&view, "djomyTestButton")->isEnabled());
            // This button belongs to the payment tab while tab 0 is selected; the lookup still
            // reaches it because the pages of the view exist together.
            QVERIFY(!djomyFind<QPushButton>(&view, "djomyCreateButton")->isEnabled());
        });
    }

    // Needs no world or session: the feature is a plain description. The empty lists state that
    // this screen adds no sync step and no synced table.
    void routeDeclaredBehindItsKey()
    {
        const FeatureModule feature = djomyFeature();
        QCOMPARE(feature.routes.size(), size_t(1));
        QCOMPARE(feature.routes.front().name, QStringLiteral("/djomy-integration"));
        QVERIFY(feature.syncSteps.isEmpty());
        QVERIFY(feature.syncedTables.isEmpty());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file,
// and it must come after the full class.
TAVELO_TEST(DjomyIntegrationScreenTest)
#include "djomy_integration_screen_test.moc"
