// The program's own start-up list, the root it shows, and the splash and
// welcome screens at three widths.
#include "tests/support/render_at_widths.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_connectivity_plugin.h"
#include "tests/support/fake_secure_storage.h"
#include "tests/support/test_registry.h"

#include "app/shell/my_app.h"
#include "app/startup/app_pages.h"
#include "app/core/navigation/router.h"
#include "app/core/service_registry.h"
#include "app/modules/inscriptions/controllers/inscription_api_controller.h"
#include "app/modules/onboarding/controllers/onboarding_controller.h"
#include "app/modules/splash/controllers/splash_controller.h"
#include "app/legacy/cache/cache_manager.h"
#include "app/legacy/cache/preferences_store.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/language/language_service.h"
#include "app/services/inscriptions/inscription_eleve_port.h"
#include "app/services/session/jwt_api_service.h"
#include "app/shell/kit/widget_ui_port.h"
#include "app/startup/startup_sequence.h"
#include "app/translations/current_locale.h"

#include <QCoroTask>
#include <QDir>
#include <QGraphicsEffect>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace app;

namespace {

using testsupport::saveShot;

QWidget *findVisible(QWidget *root, const QString &name)
{
    for (QWidget *w : root->findChildren<QWidget *>(name)) {
        if (w->isVisibleTo(root))
            return w;
    }
    return nullptr;
}

} // namespace

class AppStartTest : public QObject {
    Q_OBJECT

    testsupport::FakeBackend m_backend;
    std::unique_ptr<testsupport::FakeSecureStorage> m_storage;
    std::unique_ptr<testsupport::FakeConnectivityPlugin> m_network;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_backend.start());
        SplashController::setDelays({20, 20});
    }

    void init()
    {
        m_storage = std::make_unique<testsupport::FakeSecureStorage>();
        m_network = std::make_unique<testsupport::FakeConnectivityPlugin>();
        QSettings().remove(OnboardingController::completedKey());
    }

    void cleanup()
    {
        SplashController::setDelays({20, 20});
        ServiceRegistry::instance().clear();
        CurrentLocale::instance().setLocale(std::nullopt);
        m_storage.reset();
        m_network.reset();
    }

    void localeResolution_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("absent") << QString() << "fr_FR";
        QTest::newRow("nko") << "nko_GN" << "fr_FR";
        QTest::newRow("nko without country") << "nko" << "fr_FR";
        QTest::newRow("english, other country") << "en_GB" << "en_US";
        QTest::newRow("french from Guinea") << "fr_GN" << "fr_FR";
        QTest::newRow("unsupported") << "de_DE" << "fr_FR";
    }
    void localeResolution()
    {
        QFETCH(QString, requested);
        QFETCH(QString, resolved);
        std::optional<AppLocale> asked;
        if (!requested.isEmpty())
            asked = AppLocale::fromString(requested);
        QCOMPARE(MyApp::resolveLocale(asked).name(), resolved);
    }

    // The program's own list of services, with the two network services
    // already registered against the fake back end so that nothing leaves
    // the machine: their rows are skipped, the language service is
    // registered, and the root opens on the splash.
    void defaultStartupReachesTheSplash()
    {
        // Long enough for the splash to be seen before it moves on.
        SplashController::setDelays({1500, 20});
        auto &registry = ServiceRegistry::instance();
        ConnectivityService::Options net;
        net.baseUrl = m_backend.apiBaseUrl();
        net.probeTimeout = std::chrono::milliseconds(500);
        registry.put<ConnectivityService>(std::make_unique<ConnectivityService>(net));
        JwtApiService::Options session;
        session.baseUrl = m_backend.apiBaseUrl();
        session.observeLifecycle = false;
        registry.put<JwtApiService>(std::make_unique<JwtApiService>(session));

        QPointer<QWidget> shown;
        QList<QPointer<QWidget>> presented;
        StartupSequence sequence(
            [&](QWidget *w) {
                presented << w;
                shown = w;
            },
            StartupSteps::defaults());
        bool finished = false;
        bool ok = false;
        connect(&sequence, &StartupSequence::finished, this, [&](bool success) {
            finished = true;
            ok = success;
        });
        sequence.run();
        QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
        QVERIFY2(ok, qPrintable(sequence.logLines().join(QLatin1Char('\n'))));

        const QStringList log = sequence.logLines();
        QVERIFY(log.contains(QStringLiteral("ℹ️ ConnectivityService déjà enregistré")));
        QVERIFY(log.contains(QStringLiteral("ℹ️ JwtApiService déjà enregistré")));
        QVERIFY(log.contains(QStringLiteral("✅ LanguageService initialisé")));
        QVERIFY(registry.isRegistered<LanguageService>());

        // The students' pages open the re-enrolment form without the
        // enrolment route's binding: start-up registers the opener and the
        // form dialog beside the enrolment service.
        QVERIFY(log.contains(QStringLiteral("✅ InscriptionApiService initialisé")));
        QVERIFY(registry.isRegistered<ReinscriptionFormOpener>());
        QVERIFY(WidgetUiPort::hasDialog(InscriptionApiController::kFormDialog));

        // The legacy cache, queue and recovery client start offline, keep
        // their lists in the test's own settings, and the school and year
        // lists get a preload callback each.
        for (const char *name : {"CacheManager", "PerformanceMonitor", "PreloadService", "OptimizedSyncService",
                                 "ApiService"})
            QVERIFY2(log.contains(QStringLiteral("✅ %1 initialisé").arg(QLatin1String(name))), name);
        QVERIFY(log.contains(QStringLiteral("✅ Callbacks de préchargement configurés")));
        auto *cache = registry.find<CacheManager>();
        QVERIFY(cache->isInitialized());
        QVERIFY(cache->hasCallback(QStringLiteral("schools")));
        QVERIFY(cache->hasCallback(QStringLiteral("annees")));
        const QString testConfig = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QVERIFY(testConfig.contains(QLatin1String(".qttest")));
        QVERIFY2(cache->preferences()->fileName().startsWith(testConfig), qPrintable(cache->preferences()->fileName()));

        auto *root = qobject_cast<MyApp *>(shown.data());
        QVERIFY(root);
        QCOMPARE(root->router()->currentRoute(), QStringLiteral("/splash"));
        QCOMPARE(root->resolvedLocale(), AppLocale::frFR());

        // Onboarding not done: the splash moves on (to the onboarding).
        QTRY_VERIFY_WITH_TIMEOUT(root->router()->currentRoute() != QStringLiteral("/splash"), 20000);

        // A language change re-resolves the root's locale; N'Ko keeps the
        // toolkit in French while the tables look up N'Ko.
        auto *language = registry.find<LanguageService>();
        QVERIFY(QCoro::waitFor(language->changeLanguage(AppLocale::enUS())));
        QCOMPARE(root->resolvedLocale(), AppLocale::enUS());
        QCOMPARE(root->locale().language(), QLocale::English);
        QVERIFY(QCoro::waitFor(language->changeLanguage(AppLocale::nkoGN())));
        QCOMPARE(root->resolvedLocale(), AppLocale::frFR());
        QCOMPARE(CurrentLocale::instance().locale(), std::optional<AppLocale>(AppLocale::nkoGN()));
        QVERIFY(QCoro::waitFor(language->changeLanguage(AppLocale::frFR())));
        delete shown.data();
    }

    void splashAndWelcomeScreens_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("390") << 390 << 844;
        QTest::newRow("800") << 800 << 1000;
        QTest::newRow("1280") << 1280 << 800;
    }
    void splashAndWelcomeScreens()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QSettings().setValue(OnboardingController::completedKey(), true);
        ServiceRegistry::instance().put<LanguageService>(std::make_unique<LanguageService>());

        MyApp root(AppPages::routes());
        root.resize(width, height);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QCOMPARE(root.router()->currentRoute(), QStringLiteral("/splash"));
        QVERIFY(findVisible(&root, QStringLiteral("splashHeader")));
        QVERIFY(findVisible(&root, QStringLiteral("logo")));
        QWidget *page = root.findChild<QWidget *>(QStringLiteral("splashView"));
        QVERIFY(page);
        QTRY_VERIFY(!page->graphicsEffect()); // page fade-in done
        saveShot(&root, QStringLiteral("splash_%1").arg(width));

        // Onboarding done and nobody signed in: the welcome card with its
        // two buttons, inside the window at every width.
        QTRY_VERIFY_WITH_TIMEOUT(findVisible(&root, QStringLiteral("splashLoginButton")), 20000);
        QWidget *card = findVisible(&root, QStringLiteral("welcomeCard"));
        QVERIFY(card);
        QVERIFY(card->width() <= width);
        QVERIFY(findVisible(&root, QStringLiteral("splashRegisterButton")));
        QCOMPARE(root.router()->currentRoute(), QStringLiteral("/splash"));
        QTest::qWait(600); // the card's own entrance
        saveShot(&root, QStringLiteral("welcome_%1").arg(width));
    }
};

TAVELO_TEST(AppStartTest)
#include "app_start_test.moc"
