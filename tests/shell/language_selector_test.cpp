/*
 * Checks the language menu, the confirmation shown after a choice and the drawn flags. Each test
 * starts with an empty registry and a fresh settings directory; those that need a menu register a
 * language service before they build the selector, since without one it is a plain icon. Choices
 * are made by triggering menu actions, and the effects are read from the service, the settings
 * file and the snackbar. Registry, locale and snackbar presenter belong to the whole process and
 * are reset.
 */
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/services/language/language_service.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/widgets/language_flag_icon.h"
#include "app/widgets/language_selector.h"

#include <QCoroTask>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

using app::AppLocale;
using app::AppTranslations;
using app::CurrentLocale;
using app::LanguageFlagIcon;
using app::LanguageSelector;
using app::LanguageService;
using app::ServiceRegistry;

class LanguageSelectorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempDir> m_dir;

    // Starts a French service whose preferences live in this test's directory. The registry owns
    // it; the returned pointer is good until the registry is cleared.
    LanguageService *registerService()
    {
        LanguageService::Options options;
        const QString path = m_dir->filePath(QStringLiteral("prefs.ini"));
        // The path is captured by value, as the service may open the settings after this function
        // has returned. The fixed system locale keeps the results independent of the machine.
        options.openSettings = [path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); };
        options.systemLocale = [] { return AppLocale::frFR(); };
        // The registry starts the service (its onInit reads the preferences).
        return ServiceRegistry::instance().put(std::make_unique<LanguageService>(AppLocale::frFR(), options));
    }

    // Finds a language's menu entry by its object name. The selector must have a menu, so a
    // service has to be registered before it is built.
    static QWidgetAction *item(LanguageSelector &selector, const QString &code)
    {
        return selector.menu()->findChild<QWidgetAction *>(LanguageSelector::itemName(code));
    }

private Q_SLOTS:
    // The texts compared below come from these files, so the run can't start without them.
    void initTestCase()
    {
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
    }

    void init()
    {
        m_dir = std::make_unique<testsupport::TempDir>();
        ServiceRegistry::instance().clear();
    }

    void cleanup()
    {
        // The service goes before the directory, because its settings file lies inside.
        ServiceRegistry::instance().clear();
        CurrentLocale::instance().setLocale(std::nullopt);
        m_dir.reset();
    }

    void withoutServiceItIsAPlainIcon()
    {
        LanguageSelector selector(Qt::white);
        QCOMPARE(selector.objectName(), QStringLiteral("language_selector"));
        QVERIFY(!selector.hasMenu());
        QVERIFY(!selector.menu());
        QVERIFY(!selector.findChild<QToolButton *>());
        QVERIFY(selector.findChild<QLabel *>(QStringLiteral("language_selector_icon")));
    }

    void menuListsTheThreeLanguagesInOrder()
    {
        registerService();
        LanguageSelector selector(Qt::white);
        QVERIFY(selector.hasMenu());
        QCOMPARE(selector.button()->toolTip(), QStringLiteral("Sélectionner la langue"));
        const auto actions = selector.menu()->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0)->objectName(), LanguageSelector::itemName(QStringLiteral("fr")));
        QCOMPARE(actions.at(1)->objectName(), LanguageSelector::itemName(QStringLiteral("en")));
        QCOMPARE(actions.at(2)->objectName(), LanguageSelector::itemName(QStringLiteral("nko")));
        QCOMPARE(actions.at(2)->text(), QStringLiteral("ߒߞߏ (N'ko)"));
        // The service starts in French, so that entry alone is checked.
        QVERIFY(actions.at(0)->isChecked());
        QVERIFY(!actions.at(1)->isChecked());
        // Only the current language's row carries the check mark.
        auto *frRow = qobject_cast<QWidgetAction *>(actions.at(0))->defaultWidget();
        QVERIFY(frRow->findChild<QLabel *>(QStringLiteral("language_current_check")));
    }

    void pickingEnglishSwitchesStoresAndConfirms()
    {
        LanguageService *service = registerService();
        QWidget window;
        window.resize(800, 600);
        // On the heap because the window, as its parent, deletes it.
        auto *selector = new LanguageSelector(Qt::white, &window);
        window.show();
        QSignalSpy handled(selector, &LanguageSelector::languageChangeHandled);

        // Does what a click on the entry would. The signal count is compared straight after, so
        // the whole change must be finished when trigger() returns.
        item(*selector, QStringLiteral("en"))->trigger();

        QCOMPARE(handled.size(), 1);
        QCOMPARE(handled.at(0).at(0).toBool(), true);
        QCOMPARE(service->getCurrentLocale(), AppLocale::enUS());
        // A separate settings object on the same path shows that the choice was stored and not
        // just held by the service.
        QSettings stored(m_dir->filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        QCOMPARE(stored.value(LanguageService::languageKey()).toString(), QStringLiteral("en"));
        // The existing button takes the new language without the selector being rebuilt.
        QCOMPARE(selector->button()->toolTip(), QStringLiteral("Select language"));

        auto *bar = window.findChild<QWidget *>(QStringLiteral("language_changed_snackbar"));
        QVERIFY(bar);
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("snackbar_title"))->text(),
                 QStringLiteral("Language changed successfully"));
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("snackbar_message"))->text(), QStringLiteral("English"));
        // bottom() is the last pixel row inside the bar. In a window 600 high it must be at least
        // 587, which leaves at most 12 pixels below the bar.
        QVERIFY(bar->geometry().bottom() >= window.height() - 13);
        // The bar must go away by itself; the 2 seconds on top of its duration leave room for a
        // slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!window.findChild<QWidget *>(QStringLiteral("language_changed_snackbar")),
                                 LanguageSelector::snackbarDurationMs() + 2000);
    }

    void pickingTheCurrentLanguageStillConfirms()
    {
        LanguageService *service = registerService();
        QWidget window;
        auto *selector = new LanguageSelector(Qt::white, &window);
        QSignalSpy changed(service, &LanguageService::currentLocaleChanged);
        QString title;
        QString message;
        // The presenter is shared by all selectors and captures locals by reference. It is
        // therefore reset right after the trigger, before any comparison can end the test early.
        LanguageSelector::setSnackbarPresenter([&](QWidget *, const QString &t, const QString &m) {
            title = t;
            message = m;
        });

        item(*selector, QStringLiteral("fr"))->trigger();
        LanguageSelector::setSnackbarPresenter({});

        // Choosing the language already in use changes nothing in the service, yet the user still
        // gets the confirmation.
        QCOMPARE(changed.size(), 0);
        QCOMPARE(title, QStringLiteral("Langue changée avec succès"));
        QCOMPARE(message, QStringLiteral("Français"));
    }

    void menuFollowsTheCurrentLanguage()
    {
        LanguageService *service = registerService();
        LanguageSelector selector(Qt::white);
        // The language is changed through the service, behind the menu's back. Emitting
        // aboutToShow by hand then lets the menu update its check marks without being opened on
        // screen.
        QVERIFY(QCoro::waitFor(service->changeLanguage(AppLocale::nkoGN())));
        Q_EMIT selector.menu()->aboutToShow();
        QVERIFY(item(selector, QStringLiteral("nko"))->isChecked());
        QVERIFY(!item(selector, QStringLiteral("fr"))->isChecked());
    }

    void flagSizeAndColours_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QPointF>("at"); // fraction of width and height
        QTest::addColumn<QColor>("expected");
        QTest::newRow("fr left") << "fr" << QPointF(0.15, 0.5) << QColor(0x00, 0x23, 0x95);
        QTest::newRow("fr middle") << "fr" << QPointF(0.5, 0.5) << QColor(Qt::white);
        QTest::newRow("fr right") << "fr" << QPointF(0.85, 0.5) << QColor(0xED, 0x29, 0x39);
        QTest::newRow("nko left") << "nko" << QPointF(0.15, 0.5) << QColor(0xCE, 0x11, 0x26);
        QTest::newRow("nko middle") << "nko" << QPointF(0.5, 0.5) << QColor(0xFC, 0xD1, 0x16);
        QTest::newRow("nko right") << "nko" << QPointF(0.85, 0.5) << QColor(0x00, 0x94, 0x60);
        QTest::newRow("en field") << "en" << QPointF(0.3, 0.05) << QColor(0x01, 0x21, 0x69);
        QTest::newRow("en cross") << "en" << QPointF(0.1, 0.5) << QColor(0xC8, 0x10, 0x2E);
        QTest::newRow("en cross white edge") << "en" << QPointF(0.1, 0.35) << QColor(Qt::white);
        // A code without a flag of its own is drawn in a neutral colour.
        QTest::newRow("other language") << "de" << QPointF(0.5, 0.5) << QColor(0x78, 0x90, 0x9C);
    }

    void flagSizeAndColours()
    {
        QFETCH(QString, code);
        QFETCH(QPointF, at);
        QFETCH(QColor, expected);
        // A flag is 1.4 times as wide as it is high: 14 gives 19.6, and 100 gives the 140 by 100
        // image below.
        QCOMPARE(LanguageFlagIcon::flagSize(14).width(), 19.6);
        const QImage image = LanguageFlagIcon::flagPixmap(code, 100).toImage();
        QCOMPARE(image.size(), QSize(140, 100));
        // Turns the fractions into a pixel: (0.5, 0.5) is pixel (70, 50), the middle of the flag.
        const QColor actual = image.pixelColor(int(at.x() * 140), int(at.y() * 100));
        QCOMPARE(actual.rgb(), expected.rgb());
    }
};

TAVELO_TEST(LanguageSelectorTest)
#include "language_selector_test.moc"
