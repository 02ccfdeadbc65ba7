// The settings page's state: the notifications preference, the language
// choice, the version and the manual update check.
#include "tests/shell/settings/fake_app_update_checker.h"
#include "tests/support/fake_ui_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/modules/settings/controllers/settings_controller.h"
#include "app/services/language/language_service.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"
#include "app/utils/app_info.h"

#include <QCoroTask>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using app::AppLocale;
using app::AppTranslations;
using app::CurrentLocale;
using app::LanguageService;
using app::LegalDocumentType;
using app::ServiceRegistry;
using app::SettingsController;
using app::WriteOutcome;
using settingstest::FakeAppUpdateChecker;

// Qt Test runs init() before and cleanup() after each test function, and again for each data row,
// so a case starts with an empty folder, the French locale and no services. ServiceRegistry and
// CurrentLocale are process-wide, so what a test puts there must be taken out again. Services are
// registered before started() is called.
class SettingsControllerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TempDir> m_dir;

    // Valid only between init() and cleanup(), since m_dir is null outside them.
    QString prefsPath() const { return m_dir->filePath(QStringLiteral("prefs.ini")); }

    // The opener builds a new QSettings at each call. It captures the path by value, so it does
    // not reach back into the fixture when the controller calls it later.
    SettingsController::Options prefsOptions() const
    {
        SettingsController::Options options;
        const QString path = prefsPath();
        options.openSettings = [path]() { return std::make_unique<QSettings>(path, QSettings::IniFormat); };
        return options;
    }

    // Hands back a controller that has been through onInit(), so its first attempt to open the
    // store is already behind it when the test begins.
    std::unique_ptr<SettingsController> started(SettingsController::Options options)
    {
        auto controller = std::make_unique<SettingsController>(std::move(options));
        controller->onInit();
        return controller;
    }

    // The registry takes ownership; the returned pointer is only for looking at the service and
    // dies with the remove() in cleanup(). onInit() is a coroutine and is waited for first, so a
    // controller never meets a half-started service.
    LanguageService *registerLanguageService()
    {
        LanguageService::Options options;
        const QString path = m_dir->filePath(QStringLiteral("language.ini"));
        options.openSettings = [path]() { return std::make_unique<QSettings>(path, QSettings::IniFormat); };
        // Fixed here so that the outcome does not depend on the language of the machine running
        // the tests.
        options.systemLocale = []() { return AppLocale::frFR(); };
        auto service = std::make_unique<LanguageService>(AppLocale::frFR(), options);
        QCoro::waitFor(service->onInit());
        return ServiceRegistry::instance().put<LanguageService>(std::move(service));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase() makes Qt Test skip the test functions, which could not
        // compare notices without the translations.
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
    }
    void init()
    {
        m_dir = std::make_unique<testsupport::TempDir>();
        CurrentLocale::instance().setLocale(AppLocale::frFR());
    }
    // Controllers are locals of the test functions, so they are already destroyed when the
    // services are removed here. Both removals run whether or not the test registered anything.
    void cleanup()
    {
        ServiceRegistry::instance().remove<LanguageService>();
        ServiceRegistry::instance().remove<app::AppUpdateChecker>();
        CurrentLocale::instance().setLocale(std::nullopt);
        // Last, because the services removed above may hold settings files inside this folder.
        m_dir.reset();
    }

    // Two controllers in turn stand for two visits to the page; the preference file is all they
    // share.
    void notificationsPreferenceSurvivesVisits()
    {
        auto first = started(prefsOptions());
        // Nothing stored: on.
        QVERIFY(first->notificationsEnabled());
        // Attached after the start, so the count below covers the toggle alone.
        QSignalSpy changed(first.get(), &SettingsController::notificationsEnabledChanged);
        first->toggleNotifications(false);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!first->notificationsEnabled());
        // QSettings objects on the same file in one process see each other's changes at once, so
        // this read needs no sync() first.
        QCOMPARE(QSettings(prefsPath(), QSettings::IniFormat).value(SettingsController::notificationsKey()).toBool(), false);
        // The first controller is gone before the second exists, so the value can only travel
        // through the file.
        first.reset();

        auto second = started(prefsOptions());
        QVERIFY(!second->notificationsEnabled());
        second->toggleNotifications(true);
        QCOMPARE(QSettings(prefsPath(), QSettings::IniFormat).value(SettingsController::notificationsKey()).toBool(), true);
    }

    // The counter follows the store: started() makes opening 1, which fails, the first toggle
    // makes opening 2, and the second toggle reuses what that one returned.
    void aStoreThatCannotOpenIsTriedAgainOnTheNextWrite()
    {
        int opens = 0;
        SettingsController::Options options;
        const QString path = prefsPath();
        // The first opening fails; later ones work.
        options.openSettings = [&opens, path]() -> std::unique_ptr<QSettings> {
            // The value before the increment is compared: 0 gives null, 1 and above open the file.
            if (opens++ == 0)
                return nullptr;
            return std::make_unique<QSettings>(path, QSettings::IniFormat);
        };
        // The stored value is the opposite of the default, so a switch that is on after the start
        // cannot have come from the file.
        QSettings(path, QSettings::IniFormat).setValue(SettingsController::notificationsKey(), false);
        auto controller = started(options);
        // Unreadable: the switch stays on, whatever was stored.
        QVERIFY(controller->notificationsEnabled());
        controller->toggleNotifications(false);
        QVERIFY(!controller->notificationsEnabled());
        // Two openings: the failed one at the start and the one made by this write.
        QCOMPARE(opens, 2);
        controller->toggleNotifications(true);
        QCOMPARE(opens, 2);
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(SettingsController::notificationsKey()).toBool(), true);
    }

    void languageChoiceIsConfirmedOrRefused_data()
    {
        // "changed" is the expected result of changeLanguage(), while "current" is the language
        // code left afterwards, which also selects the language of the expected notice. The tone
        // travels as an int and is cast back for the comparison.
        QTest::addColumn<bool>("withService");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("noticeKey");
        QTest::addColumn<int>("tone");
        const int success = int(WriteOutcome::Tone::Success);
        const int error = int(WriteOutcome::Tone::Error);
        QTest::newRow("no language service") << false << "en_US" << false << "fr" << "error_try_again" << error;
        // The notice is said in the language just chosen.
        QTest::newRow("English") << true << "en_US" << true << "en" << "language_changed" << success;
        // Choosing the language already in use counts as a success, with the same notice as a real
        // change.
        QTest::newRow("the current language again") << true << "fr_FR" << true << "fr" << "language_changed" << success;
        // A refusal leaves the current language alone, so the error is said in French.
        QTest::newRow("a language not offered") << true << "de_DE" << false << "fr" << "error_try_again" << error;
    }
    void languageChoiceIsConfirmedOrRefused()
    {
        QFETCH(bool, withService);
        QFETCH(QString, chosen);
        QFETCH(bool, changed);
        QFETCH(QString, current);
        QFETCH(QString, noticeKey);
        QFETCH(int, tone);
        // Never handed to the controller, yet it collects the notices, so it has to be alive
        // before the first choice is made.
        testsupport::FakeUiPort port;
        LanguageService *language = withService ? registerLanguageService() : nullptr;
        auto controller = started(prefsOptions());
        // The same choice is made twice, first through changeLanguage() for its result, then
        // through selectLanguage(). A single notice after both shows that only one of the two
        // speaks.
        QCOMPARE(QCoro::waitFor(controller->changeLanguage(AppLocale::fromString(chosen))), changed);
        QCoro::waitFor(controller->selectLanguage(AppLocale::fromString(chosen)));
        if (language)
            QCOMPARE(language->getCurrentLocale().languageCode(), current);
        QCOMPARE(port.notices.size(), 1);
        QCOMPARE(port.notices.first().message, AppTranslations::lookup(noticeKey, AppLocale::fromString(current)));
        QCOMPARE(int(port.notices.first().tone), tone);
    }

    void versionComesFromTheBuildWithoutAnUpdateService()
    {
        auto controller = started(prefsOptions());
        QVERIFY(!controller->canCheckDesktopUpdate());
        // Keeps what stands before the first plus sign: "1.2.3+45" would give "1.2.3". A version
        // without a plus comes back whole.
        const QString expected = app::AppInfo::version().section(QLatin1Char('+'), 0, 0);
        QVERIFY(!expected.isEmpty());
        QVERIFY(!expected.contains(QLatin1Char('+')));
        QCOMPARE(controller->appVersion(), expected);
        // A check without the service does nothing.
        QCoro::waitFor(controller->checkForAppUpdate());
        QVERIFY(!controller->isCheckingUpdate());
    }

    void manualCheckRunsOnceAndReportsThroughTheService()
    {
        // The registry owns the fake; the raw pointer is kept to set its answers and read its
        // records, and is valid until cleanup().
        auto *fake = new FakeAppUpdateChecker;
        // Differs from the 2.4.1 shown before the check, so the later change can only come from
        // this answer.
        fake->answer.installedVersion = QStringLiteral("2.5.0");
        ServiceRegistry::instance().put<app::AppUpdateChecker>(std::unique_ptr<app::AppUpdateChecker>(fake));
        auto controller = started(prefsOptions());
        QVERIFY(controller->canCheckDesktopUpdate());
        QCOMPARE(controller->appVersion(), QStringLiteral("2.4.1"));

        QSignalSpy checking(controller.get(), &SettingsController::isCheckingUpdateChanged);
        // The task is held, not awaited: the coroutine runs up to its first suspension, which is
        // far enough to raise the checking flag tested next.
        QCoro::Task<> first = controller->checkForAppUpdate();
        QVERIFY(controller->isCheckingUpdate());
        // A second request while one runs starts nothing.
        QCoro::waitFor(controller->checkForAppUpdate());
        QCoro::waitFor(std::move(first));
        // One entry means one request reached the service in spite of the two calls, and it
        // carried the flag true.
        QCOMPARE(fake->snoozeFlags, QList<bool>{true});
        QCOMPARE(fake->shown.size(), 1);
        QVERIFY(fake->shown.first().second);
        QCOMPARE(controller->appVersion(), QStringLiteral("2.5.0"));
        QVERIFY(!controller->isCheckingUpdate());
        // On and off again for the first check; the refused second request adds no change.
        QCOMPARE(checking.size(), 2);

        // An answer without a version keeps the one shown.
        fake->answer = app::AppUpdateCheckResult{};
        // The default result counts as unanswered, yet it is still passed on to be shown, which
        // raises the count from 1 to 2.
        QCoro::waitFor(controller->checkForAppUpdate());
        QCOMPARE(controller->appVersion(), QStringLiteral("2.5.0"));
        QCOMPARE(fake->shown.size(), 2);
        QVERIFY(!fake->shown.last().first.answered);
    }

    void aCheckEndingAfterTheRouteWasLeftShowsNothing()
    {
        auto *fake = new FakeAppUpdateChecker;
        ServiceRegistry::instance().put<app::AppUpdateChecker>(std::unique_ptr<app::AppUpdateChecker>(fake));
        auto controller = started(prefsOptions());
        // Closing happens while this task is suspended. The controller is declared before the task
        // and so outlives it.
        QCoro::Task<> check = controller->checkForAppUpdate();
        controller->close();
        QCoro::waitFor(std::move(check));
        // The request did go out; only the showing of its result is dropped.
        QCOMPARE(fake->snoozeFlags.size(), 1);
        QVERIFY(fake->shown.isEmpty());
    }

    void openViewsAreSwitchedByTheirOperations()
    {
        // Built without options and without onInit(): opening and closing these views does not
        // depend on a started controller.
        SettingsController controller;
        QSignalSpy legal(&controller, &SettingsController::activeLegalDocumentChanged);
        QVERIFY(!controller.activeLegalDocument());
        controller.openLegalDocument(LegalDocumentType::Terms);
        controller.openLegalDocument(LegalDocumentType::Terms);
        QCOMPARE(legal.size(), 1);
        controller.openLegalDocument(LegalDocumentType::Privacy);
        QCOMPARE(controller.activeLegalDocument(), std::optional(LegalDocumentType::Privacy));
        controller.openPendingSync();
        QVERIFY(controller.showPendingSync());
        controller.closePendingSync();
        // Closing one leaves the other as it was.
        QCOMPARE(controller.activeLegalDocument(), std::optional(LegalDocumentType::Privacy));
        controller.closeLegalDocument();
        controller.closeLegalDocument();
        QVERIFY(!controller.activeLegalDocument());
        // Three changes: to Terms, to Privacy, to none. The repeated opening and the repeated
        // closing add nothing.
        QCOMPARE(legal.size(), 3);
    }
};

TAVELO_TEST(SettingsControllerTest)
#include "settings_controller_test.moc"
