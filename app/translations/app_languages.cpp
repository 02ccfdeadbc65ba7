/*
 * Answers which languages are offered and what they are called, always by language code alone, so
 * the country of a locale never changes the result.
 */
#include "app/translations/app_languages.h"

namespace app {

QList<AppLocale> AppLanguages::supportedLocales()
{
    return {AppLocale::frFR(), AppLocale::enUS(), AppLocale::nkoGN()};
}

bool AppLanguages::isSupported(const AppLocale &locale)
{
    for (const AppLocale &supported : supportedLocales()) {
        // A locale such as fr_CA passes because its code "fr" matches fr_FR.
        if (supported.languageCode() == locale.languageCode())
            return true;
    }
    return false;
}

QString AppLanguages::getLanguageName(const AppLocale &locale)
{
    // The codes are compared exactly, case included, so "FR" ends in "Unknown". A language added
    // to supportedLocales() needs a branch here and in getLanguageNameInFrench().
    const QString code = locale.languageCode();
    if (code == QLatin1String("fr"))
        return QStringLiteral("Français");
    if (code == QLatin1String("en"))
        return QStringLiteral("English");
    if (code == QLatin1String("nko"))
        return QStringLiteral("ߒߞߏ (N'ko)");
    return QStringLiteral("Unknown");
}

QString AppLanguages::getLanguageNameInFrench(const AppLocale &locale)
{
    const QString code = locale.languageCode();
    if (code == QLatin1String("fr"))
        return QStringLiteral("Français");
    if (code == QLatin1String("en"))
        return QStringLiteral("Anglais");
    if (code == QLatin1String("nko"))
        return QStringLiteral("N'ko");
    return QStringLiteral("Inconnu");
}

} // namespace app
