#pragma once

#include "app/translations/app_locale.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSettings;

namespace app {

// Decides which language the screens show, switches it on request and keeps
// the choice in the preferences ("app_language", "app_country_code").
// Applying a locale makes it the lookup locale of the translation tables
// (CurrentLocale) and emits currentLocaleChanged, on which the root and the
// screens render again.
class LanguageService : public QObject {
    Q_OBJECT
    Q_PROPERTY(app::AppLocale currentLocale READ getCurrentLocale NOTIFY currentLocaleChanged)
public:
    static QString languageKey() { return QStringLiteral("app_language"); }
    static QString countryKey() { return QStringLiteral("app_country_code"); }

    struct Options {
        // Opens the preferences store; a null result means it cannot be
        // opened. Empty: the application's QSettings.
        std::function<std::unique_ptr<QSettings>()> openSettings;
        // The operating system's locale. Empty: QLocale::system().
        std::function<AppLocale()> systemLocale;
    };

    explicit LanguageService(AppLocale initial = AppLocale::frFR(), QObject *parent = nullptr);
    LanguageService(AppLocale initial, Options options, QObject *parent = nullptr);
    ~LanguageService() override;

    // Start hook: reads the saved language (or the system's) and applies it.
    QCoro::Task<> onInit();

    // True when `locale` is now the current locale; false for a language
    // that is not supported, or when the choice could not be stored (the
    // new language is shown all the same).
    QCoro::Task<bool> changeLanguage(AppLocale locale);

    // Same language code as the current locale (countries are not compared).
    bool isCurrentLanguage(const AppLocale &locale) const;
    AppLocale getCurrentLocale() const { return m_current; }
    QString currentLocaleName() const { return m_current.name(); }

Q_SIGNALS:
    void currentLocaleChanged(const app::AppLocale &locale);

private:
    QCoro::Task<> initializeLanguage();
    void apply(const AppLocale &locale);
    // Makes `locale` current, then stores it; false when storing failed.
    bool applyAndStore(const AppLocale &locale);

    Options m_options;
    AppLocale m_current;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace app
