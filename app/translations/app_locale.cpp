/*
 * Splits a locale name into language and country and joins them again with an underscore.
 */
#include "app/translations/app_locale.h"

namespace app {

AppLocale::AppLocale(QString languageCode, QString countryCode)
    : m_languageCode(std::move(languageCode))
    , m_countryCode(std::move(countryCode))
{
}

AppLocale AppLocale::fromString(const QString &name)
{
    const QString trimmed = name.trimmed();
    // An underscore takes precedence over a hyphen. "fr-FR" has none, so the hyphen at index 2 is
    // used, giving "fr" and "FR".
    qsizetype cut = trimmed.indexOf(QLatin1Char('_'));
    if (cut < 0)
        cut = trimmed.indexOf(QLatin1Char('-'));
    if (cut < 0)
        return AppLocale(trimmed);
    return AppLocale(trimmed.left(cut), trimmed.mid(cut + 1));
}

QString AppLocale::name() const
{
    if (m_countryCode.isEmpty())
        return m_languageCode;
    return m_languageCode + QLatin1Char('_') + m_countryCode;
}

} // namespace app
