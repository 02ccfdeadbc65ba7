#pragma once

#include <QMetaType>
#include <QString>

namespace app {

// A language code with an optional country code ("fr" and "FR"). It is the
// application's own notion of a locale: QLocale knows N'Ko only as "nqo",
// while the translation tables and the preferences use "nko".
class AppLocale {
public:
    AppLocale() = default;
    AppLocale(QString languageCode, QString countryCode = {});

    // "fr_FR", "fr-FR" or "fr"; the text before the first separator is the
    // language, the rest the country.
    static AppLocale fromString(const QString &name);

    static AppLocale frFR() { return {QStringLiteral("fr"), QStringLiteral("FR")}; }
    static AppLocale enUS() { return {QStringLiteral("en"), QStringLiteral("US")}; }
    static AppLocale nkoGN() { return {QStringLiteral("nko"), QStringLiteral("GN")}; }

    QString languageCode() const { return m_languageCode; }
    QString countryCode() const { return m_countryCode; }
    bool hasCountry() const { return !m_countryCode.isEmpty(); }
    bool isEmpty() const { return m_languageCode.isEmpty(); }

    // "fr_FR", or "fr" without a country: the name of a translation table.
    QString name() const;

    friend bool operator==(const AppLocale &a, const AppLocale &b)
    {
        return a.m_languageCode == b.m_languageCode && a.m_countryCode == b.m_countryCode;
    }
    friend bool operator!=(const AppLocale &a, const AppLocale &b) { return !(a == b); }

private:
    QString m_languageCode;
    QString m_countryCode;
};

} // namespace app

Q_DECLARE_METATYPE(app::AppLocale)
