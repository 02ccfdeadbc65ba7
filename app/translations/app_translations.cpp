/*
 * Turns translation keys into text from JSON tables, one file per locale, held in a single
 * process-wide store. The store is filled on first use from the default directory, or replaced by
 * a call to loadFrom(). A lookup moves from the exact locale to its language, then to the fallback
 * locale, and returns the key itself when nothing matches, so callers get something to display.
 * Parameters are filled in afterwards, on the translated text.
 */
#include "app/translations/app_translations.h"

#include "app/translations/current_locale.h"
#include "app/utils/assets_dir.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace app {

namespace {

struct NamedTable {
    QString name;
    AppTranslations::Table table;
};

struct Tables {
    // Tells "not tried yet" from "tried, but no table could be read"; an empty vector alone could
    // not.
    bool loaded = false;
    // In the order of localeKeys(); only the tables that could be read.
    std::vector<NamedTable> tables;
};

Tables &store()
{
    static Tables tables;
    return tables;
}

bool readTable(const QString &path, AppTranslations::Table &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "⚠️ Traductions: fichier introuvable" << path;
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON with something other than an object at the top, such as an array, is rejected
    // too. On failure the output table is left untouched.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qDebug().noquote() << "⚠️ Traductions: fichier illisible" << path << error.errorString();
        return false;
    }
    const QJsonObject object = document.object();
    out.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Values that are not strings are skipped, so their keys count as untranslated and the
        // lookup falls through.
        if (it.value().isString())
            out.insert(it.key(), it.value().toString());
    }
    return true;
}

const std::vector<NamedTable> &tables()
{
    Tables &tables = store();
    // Loads at most once by itself. The returned reference and the pointers taken from it hold
    // only until the next loadFrom(), which clears the vector.
    if (!tables.loaded)
        AppTranslations::loadFrom(AppTranslations::defaultDirectory());
    return tables.tables;
}

const AppTranslations::Table *tableNamed(const QString &name)
{
    for (const NamedTable &entry : tables()) {
        if (entry.name == name)
            return &entry.table;
    }
    return nullptr;
}

// The first table whose name, up to its first "_", is `languageCode`.
const AppTranslations::Table *tableOfLanguage(const QString &languageCode)
{
    for (const NamedTable &entry : tables()) {
        // For "nko_GN" the section before the underscore is "nko". If two tables shared a
        // language, the order of localeKeys() would decide.
        if (entry.name.section(QLatin1Char('_'), 0, 0) == languageCode)
            return &entry.table;
    }
    return nullptr;
}

} // namespace

QStringList AppTranslations::localeKeys()
{
    return {QStringLiteral("fr_FR"), QStringLiteral("en_US"), QStringLiteral("nko_GN")};
}

QHash<QString, AppTranslations::Table> AppTranslations::keys()
{
    QHash<QString, Table> map;
    for (const NamedTable &entry : tables())
        map.insert(entry.name, entry.table);
    return map;
}

QString AppTranslations::lookup(const QString &key, const std::optional<AppLocale> &locale)
{
    if (!locale)
        return key;
    if (locale->hasCountry()) {
        // A table that exists but lacks the key does not end the search; the steps below still
        // run.
        if (const Table *exact = tableNamed(locale->name())) {
            const auto it = exact->constFind(key);
            if (it != exact->constEnd())
                return *it;
        }
    }
    // Serves a country without its own table: fr_CA finds no "fr_CA" above and gets its text from
    // fr_FR here.
    if (const Table *similar = tableOfLanguage(locale->languageCode())) {
        const auto it = similar->constFind(key);
        if (it != similar->constEnd())
            return *it;
    }
    const AppLocale fallback = fallbackLocale();
    if (const Table *fallbackTable = tableNamed(fallback.name())) {
        const auto it = fallbackTable->constFind(key);
        if (it != fallbackTable->constEnd())
            return *it;
    }
    if (const Table *fallbackLanguage = tableNamed(fallback.languageCode())) {
        const auto it = fallbackLanguage->constFind(key);
        if (it != fallbackLanguage->constEnd())
            return *it;
    }
    return key;
}

QString AppTranslations::tr(const QString &key)
{
    return lookup(key, CurrentLocale::instance().locale());
}

QString AppTranslations::trParams(const QString &key, const QMap<QString, QString> &params)
{
    return fillParams(tr(key), params);
}

QString AppTranslations::fillParams(const QString &text, const QMap<QString, QString> &params)
{
    // Leaves early when there is nothing to replace, and returns the text unchanged.
    if (params.isEmpty() || !text.contains(QLatin1Char('@')))
        return text;
    // The text is read once from left to right and the result is built apart, so an "@" inside an
    // inserted value is never expanded in turn.
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('@')) {
            out.append(c);
            ++i;
            continue;
        }
        // The longest parameter name written right after the "@".
        const QStringView rest = QStringView(text).mid(i + 1);
        const QString *best = nullptr;
        qsizetype bestLength = 0;
        for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
            const qsizetype length = it.key().size();
            // The longest name wins: with parameters "n" = 3 and "nom" = Awa, "@nom" gives "Awa"
            // and not "3om". An empty name is never chosen, because its length 0 is not above the
            // initial 0.
            if (length > bestLength && rest.startsWith(it.key())) {
                best = &it.value();
                bestLength = length;
            }
        }
        if (best) {
            out.append(*best);
            // Skips the "@" and the name together, which is 1 + 3 = 4 characters for "@nom".
            i += 1 + bestLength;
        } else {
            // An "@" that no parameter name follows is ordinary text, so "a@b" stays as it is when
            // no name begins with "b".
            out.append(c);
            ++i;
        }
    }
    return out;
}

QString AppTranslations::defaultDirectory()
{
    return AssetsDir::filePath(QStringLiteral("translations"));
}

bool AppTranslations::loadFrom(const QString &directory)
{
    Tables &tables = store();
    // Set before any file is read, so a missing directory is not tried again at each lookup.
    tables.loaded = true;
    tables.tables.clear();
    const QDir dir(directory);
    bool complete = true;
    for (const QString &name : localeKeys()) {
        Table table;
        // A table that cannot be read is left out and makes the result false, while the others
        // remain usable.
        if (readTable(dir.filePath(name + QStringLiteral(".json")), table))
            tables.tables.push_back({name, std::move(table)});
        else
            complete = false;
    }
    return complete;
}

} // namespace app
