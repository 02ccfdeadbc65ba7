// The establishment's frame colours and the theme mode.
#include "tests/services/config_app/config_backend.h"
#include "tests/support/feature_fixture.h"
#include "tests/support/test_registry.h"

#include "app/core/service_registry.h"
#include "app/services/config_app/parametre_app_api_service.h"
#include "app/services/config_app/theme_mode_service.h"
#include "app/services/config_app/theme_service.h"
#include "app/utils/app_data_folder.h"

#include <QSettings>
#include <QSignalSpy>

using namespace app;
using configtest::ConfigBackend;
using testsupport::Envelope;
using testsupport::FeatureFixture;
using testsupport::ScriptedAnswer;

namespace {

// Only the frame's bar and its text get a colour here and the sidebar key is left out, so a test
// can tell a colour that was read from one that kept its default.
QJsonObject coloured(const QString &navbar)
{
    return QJsonObject{{"id", 40},
                       {"instance_id", FeatureFixture::kInstance},
                       {"color_navbar", navbar},
                       {"color_text_navbar", "#000000"},
                       {"updated_at", "2024-01-01T08:00:00.000Z"}};
}

// The delay in milliseconds holds an answer back, so that a test can start something else while
// the load still waits for it.
ScriptedAnswer settingsAnswer(const QJsonObject &settings, int delayMs = 0)
{
    ScriptedAnswer answer = ScriptedAnswer::json(200, Envelope().success(true).data(settings));
    answer.withDelay(delayMs);
    return answer;
}

// A theme service on the fixture's settings service and session.
std::unique_ptr<ThemeService> themeOn(FeatureFixture &f, ParametreAppApiService *settings)
{
    // The service gets its two collaborators through functions. The fixture is captured by
    // reference, so it has to outlive the returned service; the tests declare it first, which
    // destroys it last.
    ThemeService::Options options;
    options.settings = [settings]() { return settings; };
    options.session = [&f]() { return f.session; };
    return std::make_unique<ThemeService>(options);
}

} // namespace

// Each load test builds its own fixture, signs in, registers the settings service and then makes
// the theme service on both. Signing in comes before onInit, since with nobody signed in onInit
// keeps the defaults and asks for nothing. Loads are then started by onInit, by
// loadThemeFromConfig or by a change in the session, and the colours are read back from the
// service.
class ThemeServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        // The registry and the folder override are shared by the whole process, so they are reset
        // after each test; otherwise the next one would find the services and the folder of a
        // fixture that is gone.
        ServiceRegistry::instance().clear();
        AppDataFolder::setOverride({});
    }

    void colourTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("argb");
        // Six digits get an opaque alpha in front: 2E7D32 becomes FF2E7D32. The casts match the
        // column's type, which QTest checks when a row is filled.
        QTest::newRow("six digits") << "#2E7D32" << quint32(0xFF2E7D32);
        QTest::newRow("without hash") << "1A5276" << quint32(0xFF1A5276);
        QTest::newRow("eight digits keep their alpha") << "#802E7D32" << quint32(0x802E7D32);
        // Three digits are not widened to AABBCC as in a style sheet. They are read as the number
        // 0xABC, which leaves the alpha at 0, so the colour is fully transparent.
        QTest::newRow("three digits are a number") << "#ABC" << quint32(0x00000ABC);
        QTest::newRow("lower case") << "#ffffff" << quint32(0xFFFFFFFF);
        // Text that is no hexadecimal number gives an opaque grey instead of an invalid colour.
        QTest::newRow("a name") << "blue" << quint32(0xFF9E9E9E);
        QTest::newRow("empty") << "" << quint32(0xFF9E9E9E);
        QTest::newRow("hash only") << "#" << quint32(0xFF9E9E9E);
    }
    void colourTexts()
    {
        QFETCH(QString, text);
        QFETCH(quint32, argb);
        // rgba() keeps the alpha, where rgb() would report every colour as opaque and hide the
        // difference between 802E7D32 and FF2E7D32.
        QCOMPARE(ThemeService::parseColor(text).rgba(), argb);
    }

    void themeModePreference_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<ThemeModeService::Mode>("mode");
        QTest::newRow("dark") << QVariant("dark") << ThemeModeService::Mode::Dark;
        QTest::newRow("light") << QVariant("light") << ThemeModeService::Mode::Light;
        // The stored word is matched exactly, case included, and a word that is not known falls
        // back on the system's mode.
        QTest::newRow("capitalised") << QVariant("Dark") << ThemeModeService::Mode::System;
        QTest::newRow("night") << QVariant("night") << ThemeModeService::Mode::System;
        QTest::newRow("absent") << QVariant() << ThemeModeService::Mode::System;
    }
    void themeModePreference()
    {
        QFETCH(QVariant, stored);
        QFETCH(ThemeModeService::Mode, mode);
        testsupport::TempDir dir;
        const QString file = dir.filePath("prefs.ini");
        // The temporary QSettings is destroyed at the end of the statement, which writes the file
        // before the service opens it. An invalid value stands for a preference that was not
        // stored, so then nothing is written.
        if (stored.isValid())
            QSettings(file, QSettings::IniFormat).setValue(ThemeModeService::preferenceKey(), stored);
        ThemeModeService::Options options;
        // The path is captured by value and each call opens a new QSettings on the test's own
        // file, so the preferences of the machine's user are not touched.
        options.openSettings = [file]() { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
        ThemeModeService service(options);
        // The constructor does not read the preference: even on the dark row the mode is System
        // until onInit has run.
        QCOMPARE(service.themeMode(), ThemeModeService::Mode::System);
        service.onInit();
        QCOMPARE(service.themeMode(), mode);
    }

    // Colours read from the settings, the logo from the back end's storage;
    // colours the settings leave out keep the ones in force.
    void loadsColoursAndLogo()
    {
        FeatureFixture f;
        ConfigBackend config(f.backend, FeatureFixture::kInstance);
        AppDataFolder::setOverride(f.dir.filePath("appdata"));
        f.signIn({});
        auto *settings = f.putService<ParametreAppApiService>();
        QJsonObject stored = coloured("#2E7D32");
        // A logo_url made of blanks counts as absent, so the service goes on to the logo key.
        stored.insert("logo_url", "   ");
        stored.insert("logo", "logos/horizon.png");
        config.state().settings = stored;
        // The logo's relative path is asked for below /storage/, while instanceLogoUrl keeps it as
        // the settings gave it.
        f.backend.on("GET", "/storage/logos/horizon.png", ScriptedAnswer::raw(200, "logo-bytes", "image/png"));
        auto theme = themeOn(f, settings);
        QCoro::waitFor(theme->onInit());
        QCOMPARE(theme->navbarColor().rgba(), 0xFF2E7D32u);
        QCOMPARE(theme->navbarTextColor().rgba(), 0xFF000000u);
        QCOMPARE(theme->sidebarColor(), ThemeService::defaultSidebarColor());
        QCOMPARE(theme->instanceLogoUrl(), std::optional<QString>(QStringLiteral("logos/horizon.png")));
        QCOMPARE(theme->instanceLogoBytes(), std::optional<QByteArray>("logo-bytes"));
        QVERIFY(theme->colorsLoaded());
        QCOMPARE(theme->currentInstanceId(), std::optional<qint64>(FeatureFixture::kInstance));

        // Settings without colours: the colours stay; a logo answered 404
        // gives no bytes.
        config.state().settings = QJsonObject{{"id", 40}, {"instance_id", FeatureFixture::kInstance},
                                              {"logo", "logos/gone.png"}, {"updated_at", "2024-02-01T08:00:00Z"}};
        f.backend.on("GET", "/storage/logos/gone.png", ScriptedAnswer::json(404, Envelope().success(false)));
        QCoro::waitFor(theme->loadThemeFromConfig(true));
        QCOMPARE(theme->navbarColor().rgba(), 0xFF2E7D32u);
        // The bytes of the first logo are dropped and not kept in place of the missing one, unlike
        // the colours.
        QCOMPARE(theme->instanceLogoBytes(), std::optional<QByteArray>());
    }

    // Of two loads that cross, the one started last decides, whichever
    // answer comes last.
    void newestLoadWins()
    {
        FeatureFixture f;
        AppDataFolder::setOverride(f.dir.filePath("appdata"));
        f.signIn({});
        auto *settings = f.putService<ParametreAppApiService>();
        f.backend.on("GET", "/config-app", settingsAnswer(coloured("#111111")));
        auto theme = themeOn(f, settings);
        QCoro::waitFor(theme->onInit());
        // The queued answers are taken in order, ahead of the standing one: the first load gets
        // the red after 500 ms, the second the green at once.
        f.backend.enqueue("GET", "/config-app", settingsAnswer(coloured("#AA0000"), 500));
        f.backend.enqueue("GET", "/config-app", settingsAnswer(coloured("#00AA00")));
        auto older = theme->loadThemeFromConfig(true);
        // Two requests are the one from onInit and the older load's. Waiting for the second makes
        // sure the older load has taken the slow answer before the newer one asks.
        QTRY_COMPARE(f.backend.count("GET", "/config-app"), 2);
        auto newer = theme->loadThemeFromConfig(true);
        QVERIFY(theme->isLoading());
        QCoro::waitFor(std::move(newer));
        QCOMPARE(theme->navbarColor().rgba(), 0xFF00AA00u);
        // The older load ends here with its red answer in hand, and the colour has to stay green.
        QCoro::waitFor(std::move(older));
        QCOMPARE(theme->navbarColor().rgba(), 0xFF00AA00u);
        QVERIFY(!theme->isLoading());
        // A load asked while one runs, without force, does nothing.
        f.backend.clearRequests();
        // The 200 ms keep the forced load under way while the unforced one is asked. One request
        // in the end shows that the second call sent nothing.
        f.backend.enqueue("GET", "/config-app", settingsAnswer(coloured("#0000AA"), 200));
        auto forced = theme->loadThemeFromConfig(true);
        QCoro::waitFor(theme->loadThemeFromConfig(false));
        QCoro::waitFor(std::move(forced));
        QCOMPARE(f.backend.count("GET", "/config-app"), 1);
    }

    // The signed-in user read again: the same establishment reloads
    // nothing, another one reloads its colours.
    void userChangesReloadOnlyForAnotherEstablishment()
    {
        FeatureFixture f;
        AppDataFolder::setOverride(f.dir.filePath("appdata"));
        f.signIn({});
        auto *settings = f.putService<ParametreAppApiService>();
        f.backend.on("GET", "/config-app", settingsAnswer(coloured("#2E7D32")));
        auto theme = themeOn(f, settings);
        QCoro::waitFor(theme->onInit());
        // The request made by onInit is forgotten, so the counts below cover the user changes
        // alone.
        f.backend.clearRequests();

        f.routes->state().user.insert("prenom", "Awa-Marie");
        QVERIFY(QCoro::waitFor(f.session->getUserInfo()));
        // A reload would start on its own after the user is read, so a stray request gets 50 ms to
        // show up before the count is checked.
        QTest::qWait(50);
        QCOMPARE(f.backend.count("GET", "/config-app"), 0);

        f.backend.on("GET", "/config-app", settingsAnswer(coloured("#6A1B9A")));
        // The settings answer still names the fixture's establishment, yet currentInstanceId
        // becomes 14: the identifier comes from the user and not from the settings.
        f.routes->state().user.insert("instance_id", 14);
        QVERIFY(QCoro::waitFor(f.session->getUserInfo()));
        // The reload is started by the session's change and nothing here can await it, hence the
        // retrying comparison.
        QTRY_COMPARE(theme->navbarColor().rgba(), 0xFF6A1B9Au);
        QCOMPARE(theme->currentInstanceId(), std::optional<qint64>(14));
        QCOMPARE(f.backend.count("GET", "/config-app"), 1);
    }

    // Signing out puts the defaults back at once (a load under way no
    // longer applies); signing in again reloads.
    void signOutAndSignIn()
    {
        FeatureFixture f;
        AppDataFolder::setOverride(f.dir.filePath("appdata"));
        f.signIn({});
        auto *settings = f.putService<ParametreAppApiService>();
        f.backend.on("GET", "/config-app", settingsAnswer(coloured("#2E7D32")));
        auto theme = themeOn(f, settings);
        QCoro::waitFor(theme->onInit());
        QCOMPARE(theme->navbarColor().rgba(), 0xFF2E7D32u);

        f.backend.enqueue("GET", "/config-app", settingsAnswer(coloured("#AA0000"), 300));
        auto late = theme->loadThemeFromConfig(true);
        // The load has to be waiting for its answer when the session ends, so the test goes on
        // once the back end has received the request.
        QTRY_COMPARE(f.backend.count("GET", "/config-app"), 2);
        QCoro::waitFor(f.session->logout(false));
        // Checked without any wait: the defaults are back by the time logout has finished, before
        // the late answer arrives.
        QCOMPARE(theme->navbarColor(), ThemeService::defaultNavbarColor());
        QCOMPARE(theme->instanceLogoBytes(), std::optional<QByteArray>());
        QCOMPARE(theme->currentInstanceId(), std::optional<qint64>());
        QCoro::waitFor(std::move(late));
        QCOMPARE(theme->navbarColor(), ThemeService::defaultNavbarColor());

        // Nobody signed in: the defaults, and nothing is asked.
        f.backend.clearRequests();
        auto signedOut = themeOn(f, settings);
        QCoro::waitFor(signedOut->onInit());
        // Having nobody to load for still counts as loaded, so code that waits for the colours is
        // not left waiting.
        QVERIFY(signedOut->colorsLoaded());
        QCOMPARE(signedOut->navbarColor(), ThemeService::defaultNavbarColor());
        QCOMPARE(f.backend.count("GET", "/config-app"), 0);

        app::LoginCredentials credentials;
        credentials.email = f.routes->state().email;
        credentials.password = f.routes->state().password;
        QCoro::waitFor(f.session->login(credentials));
        // The first service still follows the session. The queued red answer is used up, so the
        // reload started by the login gets the standing green one.
        QTRY_COMPARE(theme->navbarColor().rgba(), 0xFF2E7D32u);
    }
};

TAVELO_TEST(ThemeServiceTest)
#include "theme_service_test.moc"
