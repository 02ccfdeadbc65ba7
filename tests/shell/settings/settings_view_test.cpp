// "/settings": its cards, the update row only with an update service, the
// legal documents shown in place of the cards and closed by the way back.
#include "tests/shell/settings/fake_app_update_checker.h"
#include "tests/support/render_at_widths.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/modules/settings/controllers/settings_controller.h"
#include "app/modules/settings/views/legal_document_view.h"
#include "app/modules/settings/views/settings_view.h"
#include "app/services/language/language_service.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>

using app::AppLocale;
using app::AppTranslations;
using app::CurrentLocale;
using app::LanguageService;
using app::LegalDocumentContent;
using app::LegalDocumentType;
using app::ServiceRegistry;
using app::SettingsController;
using app::SettingsView;
using settingstest::FakeAppUpdateChecker;

// The fixture owns the controller and each test owns its view as a local, so the view is destroyed
// first and never holds a dangling controller. Widgets are looked up by object name; renaming one
// in the view makes findChild() return null here, and many of the lookups are used without a
// check.
class SettingsViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempDir> m_dir;
    // Kept as a member so that it outlives the view that was given its raw pointer.
    std::unique_ptr<SettingsController> m_controller;

    // The pointer stays valid until cleanup() or another call, which would replace the controller
    // under any view still using it.
    SettingsController *startController()
    {
        SettingsController::Options options;
        const QString path = m_dir->filePath(QStringLiteral("prefs.ini"));
        options.openSettings = [path]() { return std::make_unique<QSettings>(path, QSettings::IniFormat); };
        m_controller = std::make_unique<SettingsController>(options);
        m_controller->onInit();
        return m_controller.get();
    }

    // Unlike a choice made on the page, the locale is written to the settings file before the
    // service starts, and the service reads it back in onInit(). The system locale stays French,
    // so English or N'Ko can only come from that file.
    LanguageService *registerLanguageService(const AppLocale &locale)
    {
        LanguageService::Options options;
        const QString path = m_dir->filePath(QStringLiteral("language.ini"));
        {
            // The inner block matters: QSettings writes its pending changes when it is destroyed,
            // so the file is complete before the service opens it.
            QSettings stored(path, QSettings::IniFormat);
            stored.setValue(LanguageService::languageKey(), locale.languageCode());
            stored.setValue(LanguageService::countryKey(), locale.countryCode());
        }
        options.openSettings = [path]() { return std::make_unique<QSettings>(path, QSettings::IniFormat); };
        options.systemLocale = []() { return AppLocale::frFR(); };
        auto service = std::make_unique<LanguageService>(AppLocale::frFR(), options);
        // Waited for before registration, so that the view finds the stored locale already in
        // force.
        QCoro::waitFor(service->onInit());
        return ServiceRegistry::instance().put<LanguageService>(std::move(service));
    }

    // Gives the text of a key in the current locale, so the checks follow the translation files
    // instead of repeating their wording.
    static QString say(const char *key) { return AppTranslations::tr(QString::fromLatin1(key)); }

    // Finds a label at any depth below the row by its exact text, and gives null when there is
    // none, which is what the QVERIFY calls test. Visibility is not looked at: a hidden label with
    // the same text would match too.
    static QLabel *rowLabel(QWidget *row, const QString &text)
    {
        for (QLabel *label : row->findChildren<QLabel *>())
            if (label->text() == text)
                return label;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
    }
    void init()
    {
        m_dir = std::make_unique<testsupport::TempDir>();
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    void cleanup()
    {
        // The controller goes first, while the services it was started with are still registered.
        m_controller.reset();
        ServiceRegistry::instance().remove<LanguageService>();
        ServiceRegistry::instance().remove<app::AppUpdateChecker>();
        CurrentLocale::instance().setLocale(std::nullopt);
        // After the controller and the services, whose settings files live in this folder.
        m_dir.reset();
    }

    void cardsWithoutAnUpdateService()
    {
        registerLanguageService(AppLocale::frFR());
        SettingsView view(startController());
        // A QVERIFY inside the lambda returns from the lambda alone. The failure is still
        // recorded, but the rendering and the rest of the test go on.
        testsupport::renderAtWidths(&view, QStringLiteral("settings"), 1100, [&view](int) {
            QVERIFY(view.findChild<QWidget *>("settings_language_card")->isVisible());
            QVERIFY(view.findChild<QWidget *>("settings_about_card")->isVisible());
        });
        // Presence is checked here, not visibility; the name passed as the message tells which
        // card was missing.
        for (const char *name : {"settings_language_card", "settings_notifications_card", "settings_pending_sync_card",
                                 "settings_about_card"})
            QVERIFY2(view.findChild<QWidget *>(name), name);
        // Without the service the row is not built at all, rather than built and hidden.
        QVERIFY(!view.findChild<QPushButton *>("settings_update_row"));
        QCOMPARE(view.findChild<QLabel *>("settings_version_value")->text(), m_controller->appVersion());
        QVERIFY(!m_controller->appVersion().isEmpty());
        // The current language is the one marked.
        QCOMPARE(view.findChild<QPushButton *>("settings_language_fr")->property("current").toBool(), true);
        // Exactly one button may carry the mark, so the other languages are checked for its
        // absence.
        QCOMPARE(view.findChild<QPushButton *>("settings_language_en")->property("current").toBool(), false);
        QCOMPARE(view.findChild<QPushButton *>("settings_language_nko")->property("current").toBool(), false);
    }

    void choosingALanguageMarksIt()
    {
        LanguageService *language = registerLanguageService(AppLocale::frFR());
        SettingsView view(startController());
        // Sized and shown first, so that the button has its place in the layout when the simulated
        // click lands on it.
        view.resize(800, 900);
        view.show();
        QTest::mouseClick(view.findChild<QPushButton *>("settings_language_en"), Qt::LeftButton);
        // The change runs as a coroutine and may end after the click returns. QTRY_COMPARE keeps
        // the event loop turning until the value matches or its time limit passes.
        QTRY_COMPARE(language->getCurrentLocale().languageCode(), QStringLiteral("en"));
        QCOMPARE(view.findChild<QPushButton *>("settings_language_en")->property("current").toBool(), true);
        QCOMPARE(view.findChild<QPushButton *>("settings_language_fr")->property("current").toBool(), false);
    }

    void notificationSwitchFollowsAndSetsThePreference()
    {
        SettingsView view(startController());
        auto *toggle = view.findChild<QCheckBox *>("settings_notifications_switch");
        // With nothing stored the preference is on, and the switch has to show that from the
        // start.
        QVERIFY(toggle->isChecked());
        // setChecked() emits its signal before returning, so the controller and the file are
        // checked straight away, without waiting.
        toggle->setChecked(false);
        QVERIFY(!m_controller->notificationsEnabled());
        QSettings stored(m_dir->filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        QCOMPARE(stored.value(SettingsController::notificationsKey()).toBool(), false);
    }

    void updateRowWithAnUpdateService()
    {
        auto *fake = new FakeAppUpdateChecker;
        // Long enough for the checks after the click to see the running state; an immediate answer
        // could end it before they ran.
        fake->delay = std::chrono::milliseconds(200);
        // Registered before the view is built, because the presence of the service decides whether
        // the update row exists.
        ServiceRegistry::instance().put<app::AppUpdateChecker>(std::unique_ptr<app::AppUpdateChecker>(fake));
        SettingsView view(startController());
        testsupport::renderAtWidth(&view, QStringLiteral("settings_with_update"), 800, 1100);
        // The same pointer is used before, during and after the check, so the view must update
        // this button in place and not replace it.
        auto *row = view.findChild<QPushButton *>("settings_update_row");
        QVERIFY(row);
        QCOMPARE(view.findChild<QLabel *>("settings_version_value")->text(), QStringLiteral("2.4.1"));
        QVERIFY(rowLabel(row, say("settings_check_update")));
        QTest::mouseClick(row, Qt::LeftButton);
        // The click starts the check within the call, so the flag is already up with no event loop
        // turn in between.
        QVERIFY(m_controller->isCheckingUpdate());
        // No action while the check runs.
        QVERIFY(rowLabel(row, say("app_update_checking")));
        QVERIFY(!row->isEnabled());
        // Lets the event loop run so that the fake's delay can pass and the check can finish.
        QTRY_VERIFY(!m_controller->isCheckingUpdate());
        QVERIFY(rowLabel(row, say("settings_check_update")));
        QVERIFY(row->isEnabled());
        // One click, one request and one result shown.
        QCOMPARE(fake->snoozeFlags.size(), 1);
        QCOMPARE(fake->shown.size(), 1);
    }

    void legalDocumentsCloseByEveryWayBack_data()
    {
        // The value picks the branch in the test and is not always the row name: "mouse back
        // button" carries "mouse back".
        QTest::addColumn<QString>("way");
        QTest::newRow("escape") << "escape";
        QTest::newRow("back key") << "back key";
        QTest::newRow("mouse back button") << "mouse back";
        QTest::newRow("top bar button") << "top";
        QTest::newRow("bottom bar button") << "bottom";
    }
    void legalDocumentsCloseByEveryWayBack()
    {
        QFETCH(QString, way);
        SettingsView view(startController());
        view.resize(800, 900);
        view.show();
        QTest::mouseClick(view.findChild<QPushButton *>("settings_terms_row"), Qt::LeftButton);
        QCOMPARE(m_controller->activeLegalDocument(), std::optional(LegalDocumentType::Terms));
        // Fetched only after the click, since the document does not exist before it. The pointer
        // must not be used once the document has been closed.
        QWidget *legal = view.legalDocumentContent();
        QVERIFY(legal && legal->isVisible());
        // The cards stay in the widget tree while a document is open; they are hidden, not
        // destroyed, so the lookup still succeeds.
        QVERIFY(!view.findChild<QWidget *>("settings_about_card")->isVisible());
        if (way == QLatin1String("escape") || way == QLatin1String("back key")) {
            QKeyEvent press(QEvent::KeyPress, way == QLatin1String("escape") ? Qt::Key_Escape : Qt::Key_Back,
                            Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &press);
            // QWidget's own key handler ignores the event, so an accepted key means that the page
            // took it.
            QVERIFY(press.isAccepted());
        } else if (way == QLatin1String("mouse back")) {
            // The way back is tied to the release, not the press. The held-buttons argument is
            // NoButton because nothing is down any more once the button is released.
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), view.mapToGlobal(QPointF(10, 10)),
                                Qt::BackButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &release);
        } else if (way == QLatin1String("top")) {
            QTest::mouseClick(legal->findChild<QToolButton *>("legal_back_top"), Qt::LeftButton);
        } else {
            // Reached by whatever the branches above do not name, which among the data rows is
            // "bottom" alone.
            QTest::mouseClick(legal->findChild<QPushButton *>("legal_back_bottom"), Qt::LeftButton);
        }
        // Checked without waiting: each way back closes the document before its event or click
        // returns.
        QVERIFY(!m_controller->activeLegalDocument());
        QVERIFY(!view.legalDocumentContent());
        QVERIFY(view.findChild<QWidget *>("settings_about_card")->isVisible());
        // With the cards back, Escape is the page's again.
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // A key event starts out accepted. It is cleared here so that the check below fails only
        // if a handler really takes the key.
        again.ignore();
        QCoreApplication::sendEvent(&view, &again);
        QVERIFY(!again.isAccepted());
    }

    void termsInNKo()
    {
        registerLanguageService(AppLocale::nkoGN());
        SettingsView view(startController());
        // Opened through the controller and not by a click, so the view must follow the
        // controller's state and have the document in place when this call returns.
        m_controller->openLegalDocument(LegalDocumentType::Terms);
        // Null also when the content is a widget of another class, so the check below covers the
        // type as well.
        auto *legal = qobject_cast<LegalDocumentContent *>(view.legalDocumentContent());
        QVERIFY(legal);
        // The captured pointer is used at each width, so resizing must keep the same document
        // widget and not rebuild it.
        testsupport::renderAtWidths(&view, QStringLiteral("settings_terms_nko"), 844, [legal](int) {
            QCOMPARE(legal->findChild<QLabel *>("legal_banner_title")->text(), QStringLiteral("ߟߊߓߊ߯ߙߊߟߌ ߛߊ߬ߙߌ߬ߦߊ"));
            // A banner with no date label, and one plain block.
            QVERIFY(!legal->findChild<QLabel *>("legal_banner_intro"));
            // The N'Ko text comes as one undivided block, whereas the French and English privacy
            // pages below have numbered sections.
            QCOMPARE(legal->findChildren<QWidget *>("legal_plain_block").size(), 1);
            QVERIFY(legal->findChildren<QWidget *>("legal_section_card").isEmpty());
            QVERIFY(legal->findChild<QLabel *>("legal_plain_text")->text().contains(QStringLiteral("brindel")));
        });
    }

    void privacyInFrenchAndEnglish_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("intro");
        QTest::newRow("fr") << "fr_FR" << "Politique de confidentialité" << "Dernière mise à jour : juillet 2026";
        QTest::newRow("en") << "en_US" << "Privacy policy" << "Last updated: July 2026";
        // No language service: the translations' locale.
        QTest::newRow("no service, German") << "" << "Politique de confidentialité"
                                            << "Dernière mise à jour : juillet 2026";
    }
    // The document widget is built alone, with no page or controller around it; the callback takes
    // the place of the page's way back. An empty locale means that no language service is
    // registered and that German is set as the current locale, for which the French text is
    // expected.
    void privacyInFrenchAndEnglish()
    {
        QFETCH(QString, locale);
        QFETCH(QString, title);
        QFETCH(QString, intro);
        if (locale.isEmpty())
            CurrentLocale::instance().setLocale(AppLocale(QStringLiteral("de"), QStringLiteral("DE")));
        else
            registerLanguageService(AppLocale::fromString(locale));
        int backs = 0;
        // The counter is captured by reference and declared first, so it outlives the widget that
        // calls back.
        LegalDocumentContent legal(LegalDocumentType::Privacy, [&backs]() { ++backs; });
        // Gives each row a rendering name of its own, such as "legal_privacy_fr_FR", with "de" in
        // place of the empty locale.
        const QString name = QStringLiteral("legal_privacy_") + (locale.isEmpty() ? QStringLiteral("de") : locale);
        testsupport::renderAtWidth(&legal, name, 800);
        QCOMPARE(legal.findChild<QLabel *>("legal_banner_title")->text(), title);
        QCOMPARE(legal.findChild<QLabel *>("legal_banner_intro")->text(), intro);
        const QList<QLabel *> numbers = legal.findChildren<QLabel *>("legal_section_number");
        // Has to come before first() and last(), which must not be called on an empty list; a
        // failed QCOMPARE leaves the function.
        QCOMPARE(numbers.size(), 9);
        QCOMPARE(numbers.first()->text(), QStringLiteral("1"));
        QCOMPARE(numbers.last()->text(), QStringLiteral("9"));
        QVERIFY(legal.findChildren<QWidget *>("legal_plain_block").isEmpty());
        // The bodies can be selected and copied.
        QVERIFY(legal.findChild<QLabel *>("legal_section_body")->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Escape inside the page does not close it: only its buttons do.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent straight to the document, not to the page, which is where Escape is handled.
        QCoreApplication::sendEvent(&legal, &press);
        QCOMPARE(backs, 0);
        QTest::mouseClick(legal.findChild<QPushButton *>("legal_back_bottom"), Qt::LeftButton);
        QCOMPARE(backs, 1);
    }
};

TAVELO_TEST(SettingsViewTest)
#include "settings_view_test.moc"
