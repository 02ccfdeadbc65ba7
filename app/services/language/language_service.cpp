/*
 * Restores the display language at start and switches it on request. At start the saved language
 * is tried first, then the system's, then French; each candidate must be supported by
 * AppLanguages. Every switch passes through apply(), which updates the current locale, the shared
 * CurrentLocale and the signal together, while applyAndStore() adds the write to the preferences.
 * The preferences are opened only by onInit(), so a change requested earlier is shown but reported
 * as not stored.
 */
#include "app/services/language/language_service.h"

#include "app/translations/app_languages.h"
#include "app/translations/current_locale.h"

#include <QDebug>
#include <QLocale>
#include <QSettings>

#include <exception>

namespace app {

namespace {

// An empty text means that the status holds no error; initializeLanguage() tests it that way.
QString settingsError(QSettings::Status status)
{
    switch (status) {
    case QSettings::AccessError:
        return QStringLiteral("préférences inaccessibles en écriture");
    case QSettings::FormatError:
        return QStringLiteral("préférences illisibles");
    default:
        return QString();
    }
}

} // namespace

LanguageService::LanguageService(AppLocale initial, QObject *parent)
    : LanguageService(std::move(initial), Options{}, parent)
{
}

LanguageService::LanguageService(AppLocale initial, Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_current(std::move(initial))
{
    // Sources left empty by the caller are filled here, so the rest of the class calls them
    // without testing.
    if (!m_options.openSettings)
        m_options.openSettings = [] { return std::make_unique<QSettings>(); };
    if (!m_options.systemLocale)
        m_options.systemLocale = [] { return AppLocale::fromString(QLocale::system().name()); };
    // Set directly rather than through apply(): no signal is emitted, as nothing can be connected
    // during construction.
    CurrentLocale::instance().setLocale(m_current);
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
LanguageService::~LanguageService() = default;

QCoro::Task<> LanguageService::onInit()
{
    co_await initializeLanguage();
}

QCoro::Task<> LanguageService::initializeLanguage()
{
    try {
        m_settings = m_options.openSettings();
        if (!m_settings)
            throw std::runtime_error("préférences indisponibles");
        if (const QString error = settingsError(m_settings->status()); !error.isEmpty()) {
            // A store in error is dropped, so that applyAndStore() later stops at its null test
            // instead of writing to it.
            m_settings.reset();
            throw std::runtime_error(error.toStdString());
        }

        const QString savedLanguage = m_settings->value(languageKey()).toString();
        if (!savedLanguage.isEmpty()) {
            const AppLocale saved(savedLanguage, m_settings->value(countryKey()).toString());
            // A saved language that is no longer supported falls through to the system's and is
            // overwritten if that one is supported.
            if (AppLanguages::isSupported(saved)) {
                apply(saved);
                qDebug().noquote() << "✅ Langue chargée: " + saved.languageCode();
                co_return;
            }
        }

        const AppLocale system = m_options.systemLocale();
        if (AppLanguages::isSupported(system)) {
            // Stored even when it shares the current language, so that the
            // next start reads it from the preferences.
            if (!applyAndStore(system))
                qDebug().noquote() << "❌ Erreur lors du changement de langue: "
                                          + settingsError(m_settings->status());
            else
                qDebug().noquote() << "✅ Langue changée en: " + system.languageCode();
        } else {
            // The French fallback is not stored, so the next start asks the system again.
            apply(AppLocale::frFR());
        }
        qDebug().noquote() << "✅ LanguageService initialisé avec: " + m_current.languageCode();
    } catch (const std::exception &error) {
        qDebug().noquote() << "❌ Erreur lors de l'initialisation de la langue: " + QString::fromUtf8(error.what());
        // Catches failures from the store and from the locale sources alike: start-up goes on in
        // French.
        apply(AppLocale::frFR());
    }
}

QCoro::Task<bool> LanguageService::changeLanguage(AppLocale locale)
{
    if (!AppLanguages::isSupported(locale)) {
        qDebug().noquote() << "⚠️ Langue non supportée: " + locale.languageCode();
        co_return false;
    }
    // The language already shown causes neither a signal nor a write, whatever the country.
    if (isCurrentLanguage(locale))
        co_return true;
    if (!applyAndStore(locale)) {
        qDebug().noquote() << "❌ Erreur lors du changement de langue: "
                                  + (m_settings ? settingsError(m_settings->status())
                                                : QStringLiteral("préférences indisponibles"));
        co_return false;
    }
    qDebug().noquote() << "✅ Langue changée en: " + locale.languageCode();
    co_return true;
}

bool LanguageService::isCurrentLanguage(const AppLocale &locale) const
{
    return m_current.languageCode() == locale.languageCode();
}

void LanguageService::apply(const AppLocale &locale)
{
    // Compared before the assignment, which would make both sides equal. CurrentLocale is set
    // before the signal, so that slots rendering again already find the new texts.
    const bool changed = m_current != locale;
    m_current = locale;
    CurrentLocale::instance().setLocale(locale);
    if (changed)
        Q_EMIT currentLocaleChanged(m_current);
}

bool LanguageService::applyAndStore(const AppLocale &locale)
{
    // Shown before it is stored: a failing store leaves the new language on
    // screen for the rest of the run.
    apply(locale);
    if (!m_settings)
        return false;
    m_settings->setValue(languageKey(), locale.languageCode());
    // A country left from the previous choice must go: after "fr" with "FR", storing "en" without
    // a country would otherwise be read back as "en" with "FR".
    if (locale.hasCountry())
        m_settings->setValue(countryKey(), locale.countryCode());
    else
        m_settings->remove(countryKey());
    // setValue() only changes memory; sync() writes to the store and brings the status up to date
    // for the test below.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

} // namespace app
