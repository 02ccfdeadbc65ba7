/*
 * Runs LanguageService over a real INI file and a system locale picked by each test. The outcome
 * is checked in up to three places: the service's own locale, the process-wide CurrentLocale and
 * the language and country keys on disk. Fixture feeds the file and the system locale in through
 * the Options callbacks, and its started() builds the service in French and runs onInit() to its
 * end. Tests that build the service themselves look at it before onInit() or replace a callback
 * first. CurrentLocale outlives each test, so it is reset after every one.
 */
#include "tests/support/temp_dir.h"
#include "tests/support/test_registry.h"

#include "app/services/language/language_service.h"
#include "app/translations/app_translations.h"
#include "app/translations/current_locale.h"

#include <QCoroTask>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using app::AppLocale;
using app::AppTranslations;
using app::CurrentLocale;
using app::LanguageService;

namespace {

// A preferences file of its own per test and a chosen system locale.
class Fixture {
public:
    // An explicit path is taken as it stands, even one that cannot be created; the storing failure
    // test relies on this. With no path, the file goes into the fixture's own temporary folder.
    explicit Fixture(QString iniPath = {})
        : m_path(iniPath.isEmpty() ? m_dir.filePath(QStringLiteral("prefs.ini")) : std::move(iniPath))
    {
    }

    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }

    void store(const QString &language, const QString &country = {})
    {
        // The settings object is local, so its destructor writes pending values out before the
        // service opens the same file.
        QSettings settings(m_path, QSettings::IniFormat);
        settings.setValue(LanguageService::languageKey(), language);
        // An empty country leaves its key out of the file instead of storing an empty string. A
        // country stored earlier is not removed.
        if (!country.isEmpty())
            settings.setValue(LanguageService::countryKey(), country);
    }

    QVariant stored(const QString &key) const
    {
        // Opened anew for each read. A missing key gives an invalid QVariant, which tells "nothing
        // stored" from an empty string; toString() turns both into an empty string.
        QSettings settings(m_path, QSettings::IniFormat);
        return settings.value(key);
    }

    LanguageService::Options options(const QString &system) const
    {
        LanguageService::Options options;
        // The callback copies the path instead of capturing this, so the options hold no pointer
        // to the fixture. The temporary folder still goes when the fixture does.
        const QString path = m_path;
        options.openSettings = [path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); };
        options.systemLocale = [system] { return AppLocale::fromString(system); };
        return options;
    }

    std::unique_ptr<LanguageService> started(const QString &system) const
    {
        auto service = std::make_unique<LanguageService>(AppLocale::frFR(), options(system));
        // waitFor() runs an event loop until the coroutine ends, so callers receive a service that
        // has already chosen its locale.
        QCoro::waitFor(service->onInit());
        return service;
    }

private:
    // Must stay declared before m_path: members are initialised in declaration order, and the
    // default path is built from this folder.
    testsupport::TempDir m_dir;
    QString m_path;
};

} // namespace

class LanguageServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, which could not look up their
        // texts.
        QVERIFY(AppTranslations::loadFrom(QStringLiteral(TAVELO_SOURCE_DIR "/assets/translations")));
    }

    // Qt Test calls this after each data row too, so no row can pass on a locale left behind by
    // the one before.
    void cleanup() { CurrentLocale::instance().setLocale(std::nullopt); }

    void startsInFrenchBeforeInitialisation()
    {
        Fixture fixture;
        LanguageService service(AppLocale::frFR(), fixture.options(QStringLiteral("en_US")));
        QCOMPARE(service.getCurrentLocale(), AppLocale::frFR());
        QCOMPARE(CurrentLocale::instance().locale(), std::optional<AppLocale>(AppLocale::frFR()));
        // Construction alone writes nothing; the French it shows is a starting value, not a stored
        // choice.
        QVERIFY(!fixture.stored(LanguageService::languageKey()).isValid());
    }

    void initialisationChoosesTheLanguage_data()
    {
        QTest::addColumn<QString>("storedLanguage");
        QTest::addColumn<QString>("storedCountry");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("expectedLanguage"); // stored afterwards; empty: nothing
        QTest::addColumn<QString>("expectedCountry");

        // Nothing is stored and the system language is supported, so it is taken and written:
        // en_US ends up as "en" and "US".
        QTest::newRow("first start, system en_US") << "" << "" << "en_US" << "en_US" << "en" << "US";
        // An unsupported system language falls back to French without storing it, so the file
        // still holds no choice and the next start looks at the system again.
        QTest::newRow("first start, system de_DE") << "" << "" << "de_DE" << "fr_FR" << "" << "";
        QTest::newRow("first start, system fr_CA") << "" << "" << "fr_CA" << "fr_CA" << "fr" << "CA";
        QTest::newRow("first start, C locale") << "" << "" << "C" << "fr_FR" << "" << "";
        QTest::newRow("stored wins over system") << "en" << "US" << "fr_FR" << "en_US" << "en" << "US";
        QTest::newRow("stored nko without country") << "nko" << "" << "en_US" << "nko" << "nko" << "";
        // An unsupported stored language gives way to the system's, and the file is overwritten:
        // de/DE becomes en/US.
        QTest::newRow("stored unsupported, system en") << "de" << "DE" << "en_US" << "en_US" << "en" << "US";
        // When neither is supported, French is shown but de/DE stays in the file: the fallback is
        // not written here either.
        QTest::newRow("stored and system unsupported") << "de" << "DE" << "es_ES" << "fr_FR" << "de" << "DE";
    }

    void initialisationChoosesTheLanguage()
    {
        QFETCH(QString, storedLanguage);
        QFETCH(QString, storedCountry);
        QFETCH(QString, system);
        QFETCH(QString, expected);
        QFETCH(QString, expectedLanguage);
        QFETCH(QString, expectedCountry);

        Fixture fixture;
        // Skipping the call leaves the file without keys, which is what a first start sees.
        if (!storedLanguage.isEmpty())
            fixture.store(storedLanguage, storedCountry);
        auto service = fixture.started(system);

        QCOMPARE(service->getCurrentLocale().name(), expected);
        QCOMPARE(CurrentLocale::instance().locale()->name(), expected);
        QCOMPARE(fixture.stored(LanguageService::languageKey()).toString(), expectedLanguage);
        QCOMPARE(fixture.stored(LanguageService::countryKey()).toString(), expectedCountry);
    }

    void storedNkoReadsTheNkoTableByLanguage()
    {
        Fixture fixture;
        // Stored without a country, so the table has to be found by language alone. The second
        // lookup expects the French text although nko is current: that key falls back to French.
        fixture.store(QStringLiteral("nko"));
        auto service = fixture.started(QStringLiteral("fr_FR"));
        QCOMPARE(AppTranslations::tr(QStringLiteral("common_cancel")), QStringLiteral("ߊ߬ ߓߊ߬ߕߏ߬"));
        QCOMPARE(AppTranslations::tr(QStringLiteral("nav_home")), QStringLiteral("Accueil"));
    }

    void changeLanguageIsAppliedAndStored()
    {
        Fixture fixture;
        auto service = fixture.started(QStringLiteral("fr_FR"));
        // Both spies are created after started(), so the locale set during start-up is not counted
        // and each expects exactly one signal.
        QSignalSpy changed(service.get(), &LanguageService::currentLocaleChanged);
        QSignalSpy lookupChanged(&CurrentLocale::instance(), &CurrentLocale::changed);

        QVERIFY(QCoro::waitFor(service->changeLanguage(AppLocale::enUS())));
        QCOMPARE(service->getCurrentLocale(), AppLocale::enUS());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(lookupChanged.size(), 1);
        QCOMPARE(AppTranslations::tr(QStringLiteral("nav_bottom_scolarites")), QStringLiteral("Tuition"));
        QCOMPARE(fixture.stored(LanguageService::languageKey()).toString(), QStringLiteral("en"));
        QCOMPARE(fixture.stored(LanguageService::countryKey()).toString(), QStringLiteral("US"));

        // A locale without a country removes the stored country.
        QVERIFY(QCoro::waitFor(service->changeLanguage(AppLocale(QStringLiteral("nko")))));
        QCOMPARE(fixture.stored(LanguageService::languageKey()).toString(), QStringLiteral("nko"));
        // Tests for a missing key, not an empty value: a leftover "US" or an empty string would
        // both fail.
        QVERIFY(!fixture.stored(LanguageService::countryKey()).isValid());
    }

    void changeLanguageEdgeCases()
    {
        Fixture fixture;
        auto service = fixture.started(QStringLiteral("en_US"));
        // The count at the end covers both calls below: neither the accepted nor the refused one
        // may emit the signal.
        QSignalSpy changed(service.get(), &LanguageService::currentLocaleChanged);

        // Same language, other country: accepted, nothing applied or stored.
        QVERIFY(QCoro::waitFor(service->changeLanguage(AppLocale(QStringLiteral("en"), QStringLiteral("GB")))));
        QCOMPARE(service->getCurrentLocale(), AppLocale::enUS());
        QCOMPARE(fixture.stored(LanguageService::countryKey()).toString(), QStringLiteral("US"));

        // Unsupported language: refused, nothing changes.
        QVERIFY(!QCoro::waitFor(service->changeLanguage(AppLocale(QStringLiteral("de"), QStringLiteral("DE")))));
        QCOMPARE(service->getCurrentLocale(), AppLocale::enUS());
        QCOMPARE(fixture.stored(LanguageService::languageKey()).toString(), QStringLiteral("en"));
        QCOMPARE(changed.size(), 0);
    }

    void isCurrentLanguageIgnoresTheCountry()
    {
        Fixture fixture;
        // onInit() is not run, so the comparison is made against the locale given to the
        // constructor.
        LanguageService service(AppLocale::frFR(), fixture.options(QStringLiteral("fr_FR")));
        QVERIFY(service.isCurrentLanguage(AppLocale(QStringLiteral("fr"), QStringLiteral("CA"))));
        QVERIFY(!service.isCurrentLanguage(AppLocale::enUS()));
    }

    void choiceIsRestoredOnTheNextStart()
    {
        Fixture fixture;
        {
            // An unsupported system locale starts this service in French with nothing stored, so
            // nkoGN can reach the file only through changeLanguage(). The block destroys the first
            // service before the second one starts.
            auto first = fixture.started(QStringLiteral("de_DE"));
            QCOMPARE(first->getCurrentLocale(), AppLocale::frFR());
            QVERIFY(QCoro::waitFor(first->changeLanguage(AppLocale::nkoGN())));
        }
        // Without this reset the last check could pass on the value the first service left behind.
        CurrentLocale::instance().setLocale(std::nullopt);
        auto second = fixture.started(QStringLiteral("en_US"));
        QCOMPARE(second->getCurrentLocale(), AppLocale::nkoGN());
        QCOMPARE(CurrentLocale::instance().locale(), std::optional<AppLocale>(AppLocale::nkoGN()));
    }

    void preferencesUnavailableAtStart()
    {
        Fixture fixture;
        fixture.store(QStringLiteral("en"), QStringLiteral("US"));
        LanguageService::Options options = fixture.options(QStringLiteral("en_US"));
        // The factory yields a null pointer although a valid file with en/US exists. The system
        // locale is en_US as well, so French after onInit() shows that neither source was applied.
        options.openSettings = [] { return std::unique_ptr<QSettings>(); };
        LanguageService service(AppLocale::frFR(), options);
        QCoro::waitFor(service.onInit());
        QCOMPARE(service.getCurrentLocale(), AppLocale::frFR());

        // Shown, but reported as failed because it cannot be stored.
        QVERIFY(!QCoro::waitFor(service.changeLanguage(AppLocale::enUS())));
        QCOMPARE(service.getCurrentLocale(), AppLocale::enUS());
        QCOMPARE(AppTranslations::tr(QStringLiteral("common_save")), QStringLiteral("Save"));
    }

    void storingFailureKeepsTheNewLanguageShown()
    {
        // Its temporary folder holds the blocking file. Declared first, it is destroyed last,
        // after the service and the second fixture.
        Fixture base;
        // A file where a folder should be: the preferences cannot be written.
        const QString blocker = base.dir() + QStringLiteral("/not-a-folder");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        Fixture fixture(blocker + QStringLiteral("/prefs.ini"));
        // With de_DE nothing is stored at start-up, so the write that fails is the one made by
        // changeLanguage().
        auto service = fixture.started(QStringLiteral("de_DE"));
        QCOMPARE(service->getCurrentLocale(), AppLocale::frFR());

        QVERIFY(!QCoro::waitFor(service->changeLanguage(AppLocale::enUS())));
        QCOMPARE(service->getCurrentLocale(), AppLocale::enUS());
        QCOMPARE(CurrentLocale::instance().locale(), std::optional<AppLocale>(AppLocale::enUS()));
    }
};

TAVELO_TEST(LanguageServiceTest)
#include "language_service_test.moc"
