#pragma once

#include "app/translations/app_locale.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// The three translation tables (French of France, the default and fallback;
// English of the United States; N'Ko of Guinea) and the lookup of a screen
// text by key. The tables are read once from "translations/<locale>.json"
// in the assets folder and never change afterwards.
class AppTranslations {
public:
    using Table = QHash<QString, QString>;

    // "fr_FR", "en_US", "nko_GN".
    static QStringList localeKeys();
    static AppLocale fallbackLocale() { return AppLocale::frFR(); }

    // Locale key to table; the outer map is built on each call.
    static QHash<QString, Table> keys();

    // The text of `key` for `locale`: the table of the language and country,
    // then a table of the language, then French, then the key itself. No
    // locale gives the key.
    static QString lookup(const QString &key, const std::optional<AppLocale> &locale);
    // The same in the current locale (CurrentLocale).
    static QString tr(const QString &key);
    // tr, then every "@name" of `params` replaced by its value.
    static QString trParams(const QString &key, const QMap<QString, QString> &params);
    // The "@name" replacement alone. One pass: a value is never scanned
    // again, and where two names share a prefix ("@n", "@name") the longer
    // one wins.
    static QString fillParams(const QString &text, const QMap<QString, QString> &params);

    // The folder the tables are read from by default.
    static QString defaultDirectory();
    // Replaces the tables by those found in `directory`; false when one of
    // the three is missing or unreadable (the others are still taken).
    static bool loadFrom(const QString &directory);
};

// The screens' shorthand: the text of a key in the current language.
inline QString t(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

} // namespace app
