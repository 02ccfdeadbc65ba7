// "/config-app" over the fake back end and a real database file: renders at
// 390, 800 and 1280 px (PNGs saved when TAVELO_SHOTS_DIR is set) with the
// width classes' texts and arrangements, the field checks on submit, the
// phones seeded without Guinea's code and cleared by the user, the loading
// layer, the read-only form without the right to change it, and the route
// declared with its key.
#include "tests/shell/config_app/config_app_world.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/test_registry.h"

#include "app/widgets/phone_number_field.h"
#include "app/modules/config_app/config_app_feature.h"
#include "app/modules/config_app/views/config_app_form.h"
#include "app/modules/config_app/views/config_app_route_scope.h"
#include "app/modules/config_app/views/config_app_view.h"
#include "app/modules/config_app/widgets/config_assistant_card.h"
#include "app/modules/config_app/widgets/config_colors_card.h"
#include "app/modules/config_app/widgets/config_localite_card.h"
#include "app/modules/config_app/widgets/config_main_card.h"
#include "app/modules/config_app/widgets/config_remises_card.h"
#include "app/modules/config_app/widgets/config_text_field.h"
#include "app/modules/config_app/widgets/config_two_fa_card.h"
#include "app/modules/config_app/widgets/config_working_hours_card.h"
#include "app/shell/layouts/screen_refresh_hooks.h"
#include "app/translations/app_locale.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

using namespace app;
using configscreentest::ConfigWorld;

namespace {

// Stored settings chosen so that each conditional part has a known state: pattern mode with a
// pattern opens the pattern field, two-factor with SMS ticks one method, and the provider is named
// without a model. No family discount and no region are stored, so the family block is hidden and
// the locality cascade begins with nothing chosen. The two phones differ in form, one with a space
// after "+224" and one without.
QJsonObject screenSettings()
{
    return QJsonObject{{"nom", "Lycée Horizon"},        {"telephone", "+224622000111"},
                       {"telephone2", "+224 622111222"}, {"email", "direction@horizon.gn"},
                       {"adresse", "Kaloum, Conakry"},  {"heure_debut", "07:30"},
                       {"heure_fin", "17:00"},          {"matricule_mode", "pattern"},
                       {"matricule_pattern", "ELV-{SEQ4}"}, {"two_fa_enabled", true},
                       {"two_fa_otp_sms", true},        {"ai_enabled", true},
                       {"ai_provider", "groq"},         {"color_navbar", "#1A5276"}};
}

// Expected texts are looked up by key in the loaded translations, so rewording a translation does
// not break a test.
QString screenKeyText(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// Tells whether the widget would be seen once its window is, by asking for a hidden widget between
// it and the window. A widget scrolled out of view still counts as shown, and null counts as not
// shown.
bool shown(const QWidget *widget)
{
    return widget && widget->isVisibleTo(widget->window());
}

// The screen in its route scope, at one width, its loads done.
std::unique_ptr<ConfigAppRouteScope> screenAt(int width)
{
    // The scope takes no controller as argument, so a test sets up its ConfigWorld first. Declared
    // after the world, the scope is also destroyed before it.
    auto scope = std::make_unique<ConfigAppRouteScope>();
    scope->resize(width, 900);
    scope->show();
    // Runs the event loop for a fixed 50 ms so that pending loads and layouts can finish. An
    // answer delayed for longer is still on its way when this returns, which
    // loadingLayerCoversTheForm relies on.
    QTest::qWait(50);
    return scope;
}

} // namespace

// Drives the real widgets and checks both ends: what the screen shows, and what reaches the
// controller or the fake back end. A test seeds the world, usually registers the controller, then
// opens the screen; scripted answers have to be in place before the load that uses them.
class ConfigAppScreenTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations"));
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanupTestCase() { CurrentLocale::instance().setLocale(std::nullopt); }
    // Runs after each test, once its local scope and world are gone. The hooks and the registry
    // are shared by the whole process, so an entry left here would still be found by the next
    // test.
    void cleanup()
    {
        ScreenRefreshHooks::remove(QStringLiteral("/config-app"));
        ServiceRegistry::instance().clear();
    }

    // The three widths: the subtitle and the long button texts from 600,
    // rows side by side from 600 and stacked below, the cards of the
    // loaded settings (pattern field, two-factor methods, providers).
    void rendersAtThreeWidths()
    {
        ConfigWorld w;
        w.seed(screenSettings());
        w.registered();
        auto scope = screenAt(1280);
        ConfigAppView *view = scope->view();
        auto *main = view->card<ConfigMainCard>();
        QVERIFY(main);
        // Adding a card to the view or taking one away means changing this number.
        QCOMPARE(view->cards().size(), 8);
        testsupport::renderAtWidths(scope.get(), QStringLiteral("config_app"), 4400, [&](int width) {
            // Of the widths 390, 800 and 1280, just 390 is narrow, so both outcomes of the checks
            // below are exercised.
            const bool narrow = width < 600;
            // The cards lay out again for the new width class.
            QTest::qWait(50);
            // Nothing is wider than the screen: no sideways scrolling.
            const QWidget *content = view->findChild<QWidget *>(QStringLiteral("config_app_content"));
            // Measured on the viewport rather than the window, because a vertical scroll bar can
            // take part of the width.
            const int room = view->findChild<QScrollArea *>(QStringLiteral("config_app_scroll"))->viewport()->width();
            for (ConfigCard *card : view->cards())
                QVERIFY2(card->width() <= room,
                         qPrintable(QStringLiteral("%1 is %2 wide in %3 at %4").arg(card->objectName()).arg(card->width()).arg(room).arg(width)));
            // The loop above looks at the widths the cards were given; this looks at the least
            // width the content asks for, which would exceed the viewport if some row could not
            // shrink enough.
            QVERIFY2(content->minimumSizeHint().width() <= room,
                     qPrintable(QString::number(content->minimumSizeHint().width())));
            QCOMPARE(shown(view->subtitle()), !narrow);
            // Both texts belong to settings already loaded; before that the button carries
            // config_save_button.
            QCOMPARE(view->submitButton()->text(), narrow ? screenKeyText("common_edit") : screenKeyText("config_update_button"));
            QVERIFY(!shown(view->banner()));
            QVERIFY(!shown(view->loadingLayer()));
            QVERIFY(shown(main->matriculePatternField()));
            QVERIFY(!shown(main->manualHelp()));
            QVERIFY(shown(view->card<ConfigTwoFaCard>()->methods()));
            QVERIFY(view->card<ConfigTwoFaCard>()->methodTile(QStringLiteral("sms"))->isChecked());
            QVERIFY(view->card<ConfigAssistantCard>()->providerChip(QStringLiteral("groq"))->isChecked());
            // The seed names groq but no model, so the field suggests one through its placeholder.
            QCOMPARE(view->card<ConfigAssistantCard>()->modelEdit()->placeholderText(),
                     QStringLiteral("llama-3.3-70b-versatile"));
            auto *hours = view->card<ConfigWorkingHoursCard>();
            // Equal tops mean one row, different tops mean stacked fields. geometry() is relative
            // to the parent, so the comparison holds while both fields share one.
            const bool sideBySide = hours->startField()->geometry().top() == hours->endField()->geometry().top();
            QCOMPARE(sideBySide, !narrow);
            // The three discounts stay side by side at every width.
            auto *remises = view->card<ConfigRemisesCard>();
            // mapTo gives both ticks the card as common origin, whatever parents they sit in. The
            // first and the third are compared.
            QCOMPARE(remises->tick(0)->mapTo(remises, QPoint()).y(), remises->tick(2)->mapTo(remises, QPoint()).y());
        });
    }

    // 599 is narrow, 600 medium, 1024 wide.
    void widthClassBoundaries()
    {
        ConfigWorld w;
        w.seed(screenSettings());
        w.registered();
        auto scope = screenAt(599);
        QCOMPARE(scope->view()->widthClass(), ConfigScreenMetrics::WidthClass::Narrow);
        QCOMPARE(scope->view()->submitButton()->text(), screenKeyText("common_edit"));
        // The open screen is resized instead of being built anew, so the class and the button text
        // have to follow a live change of width.
        scope->resize(600, 900);
        QTest::qWait(20);
        QCOMPARE(scope->view()->widthClass(), ConfigScreenMetrics::WidthClass::Medium);
        QCOMPARE(scope->view()->submitButton()->text(), screenKeyText("config_update_button"));
        scope->resize(1024, 900);
        QTest::qWait(20);
        QCOMPARE(scope->view()->widthClass(), ConfigScreenMetrics::WidthClass::Wide);
    }

    // The phones start without "+224"; clearing the second phone empties
    // its text and the form still saves, sending it as "".
    void phonesSeededAndClearedByTheUser()
    {
        ConfigWorld w;
        w.seed(screenSettings());
        // The controller is kept to check that what is typed in the widgets arrives in its fields.
        ConfigAppController *c = w.registered();
        auto scope = screenAt(1280);
        auto *main = scope->view()->card<ConfigMainCard>();
        // "+224622000111" and "+224 622111222" both lose the code, and the second its space too:
        // nine digits remain in each.
        QCOMPARE(main->phoneField(0)->edit()->text(), QStringLiteral("622000111"));
        QCOMPARE(main->phoneField(0)->iso(), QStringLiteral("GN"));
        QCOMPARE(main->phoneField(1)->edit()->text(), QStringLiteral("622111222"));
        main->phoneField(1)->edit()->selectAll();
        // Erased by key press, as a user would: QLineEdit emits textEdited for such edits but not
        // for clear() or setText().
        QTest::keyClick(main->phoneField(1)->edit(), Qt::Key_Backspace);
        QCOMPARE(c->telephone2.text(), QString());
        QVERIFY(!shown(main->phoneField(1)->errorLabel()));
        // Erasing the main phone is refused under the field.
        main->phoneField(0)->edit()->selectAll();
        QTest::keyClick(main->phoneField(0)->edit(), Qt::Key_Backspace);
        // The message is there as soon as the field is emptied, before any submit.
        QVERIFY(shown(main->phoneField(0)->errorLabel()));
        QCOMPARE(main->phoneField(0)->errorLabel()->text(), screenKeyText("config_phone_required"));
        // The nine digits typed here reach the controller with the code put back in front:
        // "+224622000999".
        QTest::keyClicks(main->phoneField(0)->edit(), QStringLiteral("622000999"));
        QCOMPARE(c->telephone.text(), QStringLiteral("+224622000999"));

        QTest::mouseClick(scope->view()->submitButton(), Qt::LeftButton);
        // The click returns before the save is done, so the request, the end of saving and the
        // banner are each waited for.
        QTRY_COMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/config-app")), 1);
        QTRY_VERIFY(!c->isSaving());
        QCOMPARE(w.lastPost().value(QStringLiteral("telephone2")), QJsonValue(QString()));
        QCOMPARE(w.lastPost().value(QStringLiteral("telephone")).toString(), QStringLiteral("+224622000999"));
        QTRY_VERIFY(shown(scope->view()->banner()));
        QCOMPARE(scope->view()->banner()->property("tone").toString(), QStringLiteral("success"));
    }

    // A failed field check shows its message and nothing is saved; the
    // time field filters what is typed.
    void submitChecksTheFieldsFirst()
    {
        ConfigWorld w;
        w.seed(screenSettings());
        w.registered();
        auto scope = screenAt(800);
        auto *main = scope->view()->card<ConfigMainCard>();
        auto *nom = main->findChild<ConfigTextField *>(QStringLiteral("config_nom"));
        auto *email = main->findChild<ConfigTextField *>(QStringLiteral("config_email"));
        nom->edit()->clear();
        // clear() does not count as a user's edit, so a space is typed and erased: the field ends
        // empty through real key presses.
        QTest::keyClick(nom->edit(), Qt::Key_Space);
        QTest::keyClick(nom->edit(), Qt::Key_Backspace);
        email->edit()->selectAll();
        // This address has an @ but no dot in its domain, and is refused below.
        QTest::keyClicks(email->edit(), QStringLiteral("a@localhost"));
        auto *hours = scope->view()->card<ConfigWorkingHoursCard>();
        hours->startField()->edit()->clear();
        // Hours above 23 are brought down while typing, so "95" becomes "23". That is still not a
        // complete time, hence the format message after the submit.
        QTest::keyClicks(hours->startField()->edit(), QStringLiteral("95"));
        QCOMPARE(hours->startField()->edit()->text(), QStringLiteral("23"));
        QTest::mouseClick(scope->view()->submitButton(), Qt::LeftButton);
        // A request that must not happen cannot be waited for, so a stray one gets 100 ms to show
        // up before the count is read.
        QTest::qWait(100);
        QCOMPARE(w.f.backend.count(QStringLiteral("POST"), QStringLiteral("/config-app")), 0);
        // One press leaves all three messages up: the check does not stop at the first bad field.
        QCOMPARE(nom->errorLabel()->text(), screenKeyText("config_school_name_required"));
        QCOMPARE(email->errorLabel()->text(), screenKeyText("config_email_invalid"));
        QCOMPARE(hours->startField()->errorLabel()->text(), screenKeyText("config_time_format_invalid"));
        // The hidden family block is not checked.
        auto *remises = scope->view()->card<ConfigRemisesCard>();
        QVERIFY(!shown(remises->familyBlock()));
    }

    // The cascade on screen: the prefectures and the look-up wait for a
    // region; a region chosen enables both and its prefectures arrive.
    void localityCascadeOnScreen()
    {
        ConfigWorld w;
        w.seed(screenSettings());
        // Scripted before the controller is registered, so that its first load of the regions
        // finds them. This list is a bare array while the prefectures come wrapped by
        // localitesAnswer; the screen takes both.
        w.f.backend.on(QStringLiteral("GET"), QStringLiteral("/localites/regions"),
                       testsupport::ScriptedAnswer::json(200, QJsonArray{QJsonObject{{"id", 1}, {"nom", "Conakry"}},
                                                                         QJsonObject{{"id", 2}, {"nom", "Kindia"}}}));
        w.f.backend.on(QStringLiteral("GET"), QStringLiteral("/localites/prefectures"),
                       testsupport::ScriptedAnswer::json(
                           200, configscreentest::localitesAnswer(QJsonArray{QJsonObject{{"id", 21}, {"nom", "Coyah"}}})));
        w.registered();
        auto scope = screenAt(800);
        auto *card = scope->view()->card<ConfigLocaliteCard>();
        // Two regions plus one extra entry at index 0, so index 2 is Kindia.
        QCOMPARE(card->regionBox()->count(), 3);
        QVERIFY(card->regionBox()->isEnabled());
        QVERIFY(!card->prefectureBox()->isEnabled());
        QCOMPARE(card->prefectureBox()->currentText(), screenKeyText("config_no_option_available"));
        QVERIFY(!card->fetchButton()->isEnabled());
        card->regionBox()->setCurrentIndex(2);
        // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the test
        // sends it itself.
        Q_EMIT card->regionBox()->activated(2);
        // Coyah plus the extra first entry. The list arrives with an answer from the back end, so
        // it is waited for before the checks that follow.
        QTRY_COMPARE(card->prefectureBox()->count(), 2);
        QVERIFY(card->prefectureBox()->isEnabled());
        QVERIFY(card->fetchButton()->isEnabled());
        QCOMPARE(card->summaryLabel()->text(), QStringLiteral("Kindia"));
        QVERIFY(shown(card->summaryLabel()));
        // Switching to manual coordinates hides the look-up button and the summary, even though a
        // region is still chosen.
        QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("config_coords_manual")), Qt::LeftButton);
        QVERIFY(!shown(card->fetchButton()));
        QVERIFY(!shown(card->summaryLabel()));
    }

    // Without "modifier_configuration" the form is read-only and there is
    // no submit button.
    void readOnlyWithoutTheEditRight()
    {
        ConfigWorld w({QStringLiteral("afficher_configuration")});
        w.seed(screenSettings());
        w.registered();
        auto scope = screenAt(800);
        ConfigAppView *view = scope->view();
        QVERIFY(!shown(view->submitButton()));
        // Disabling a card disables the fields inside it as well, in Qt, while their texts stay
        // readable: the stored name is checked next.
        for (ConfigCard *card : view->cards())
            QVERIFY(!card->isEnabled());
        QCOMPARE(view->card<ConfigMainCard>()->findChild<ConfigTextField *>(QStringLiteral("config_nom"))
                     ->edit()->text(),
                 QStringLiteral("Lycée Horizon"));
        testsupport::saveShot(scope.get(), QStringLiteral("config_app_read_only"));
    }

    // While the settings load, the layer covers the screen; it goes when
    // they are there.
    void loadingLayerCoversTheForm()
    {
        ConfigWorld w;
        w.seed(screenSettings());
        // No controller is registered beforehand here, so this delayed answer is queued before the
        // screen asks for its settings. Its 500 ms outlast the 50 ms wait in screenAt, which
        // leaves the layer up for the first checks.
        w.f.backend.enqueue(QStringLiteral("GET"), QStringLiteral("/config-app"),
                            testsupport::ScriptedAnswer::json(
                                200, testsupport::Envelope().success(true).data(*w.config.state().settings))
                                .withDelay(500));
        auto scope = screenAt(800);
        ConfigAppView *view = scope->view();
        QVERIFY(shown(view->loadingLayer()));
        QCOMPARE(view->loadingLayer()->geometry(), view->rect());
        // Until settings are there the button offers to save; once they arrive it offers to
        // update.
        QCOMPARE(view->submitButton()->text(), screenKeyText("config_save_button"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown(view->loadingLayer()), 20000);
        QTRY_COMPARE(view->submitButton()->text(), screenKeyText("config_update_button"));
    }

    // The declaration carries the route with its key and its binding makes
    // the tagged controller and the menu's reload hook.
    void routeIsDeclaredWithItsKey()
    {
        ConfigWorld w;
        w.seed(screenSettings());
        const FeatureModule feature = configAppFeature();
        const auto route = std::find_if(feature.routes.begin(), feature.routes.end(),
                                        [](const RouteDefinition &r) { return r.name == QLatin1String("/config-app"); });
        // QVERIFY leaves the test on failure, so the end iterator is never dereferenced below.
        QVERIFY(route != feature.routes.end());
        QCOMPARE(route->access.kind, RouteAccess::Kind::Permission);
        QCOMPARE(route->access.key, QStringLiteral("afficher_configuration"));
        // Runs the binding by hand, without opening a screen; the controller and the reload hook
        // checked next come from this call.
        route->binding()->dependencies();
        QVERIFY(ServiceRegistry::instance().isRegistered<ConfigAppController>(ConfigAppController::kTag));
        QVERIFY(ScreenRefreshHooks::has(QStringLiteral("/config-app")));
        // Forgets the requests recorded so far, so that the count below starts from the refresh.
        w.f.backend.clearRequests();
        QVERIFY(ScreenRefreshHooks::refresh(QStringLiteral("/config-app")));
        QTRY_VERIFY(w.f.backend.count(QStringLiteral("GET"), QStringLiteral("/config-app")) >= 1);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its generated moc code has to be included after
// it, as on the next line.
TAVELO_TEST(ConfigAppScreenTest)
#include "config_app_screen_test.moc"
