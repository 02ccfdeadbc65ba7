/*
 * Converts loosely typed values, from cached rows or decoded JSON, into integers, doubles,
 * booleans, text and maps. The helpers share the tests of the json namespace for what counts as
 * missing, a number or a map, and most report a missing value as none, so that callers choose the
 * fallback. parseDouble is the one that throws here on unreadable text.
 */
#include "app/database/daos/cache_values.h"

#include "app/utils/json_reader.h"

#include <cmath>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace app::cachevalues {

QVariantMap asMap(const QVariant &value)
{
    return json::object(value).value_or(QVariantMap());
}

// A map is returned as it is; other values are parsed as JSON text. "{}" gives an empty map, while
// "[1]" or broken text gives none.
std::optional<QVariantMap> decodeMap(const QVariant &value)
{
    if (json::isMap(value))
        return json::object(value);
    if (json::isNone(value))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json::textForm(value).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object().toVariantMap();
}

std::optional<qint64> parseInt(const QVariant &value)
{
    if (json::isNone(value))
        return std::nullopt;
    if (json::isInteger(value))
        return value.toLongLong();
    // Reals also take this path and are judged by their text form; parseIntTruncated is there for
    // dropping decimals.
    return json::parseIntegerText(json::textForm(value).trimmed());
}

std::optional<qint64> parseIntTruncated(const QVariant &value)
{
    // Cuts toward zero: 12.9 becomes 12 and -12.9 becomes -12.
    if (json::isReal(value))
        return json::wholeReal(std::trunc(value.toDouble()));
    return parseInt(value);
}

// Argument order is priority, and a parsed 0 counts as found.
std::optional<qint64> firstInt(std::initializer_list<QVariant> values)
{
    for (const QVariant &value : values)
        if (const auto parsed = parseInt(value))
            return parsed;
    return std::nullopt;
}

QVariant intOrNull(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant();
}

QString textOr(const QVariant &value, const QString &fallback)
{
    return json::isNone(value) ? fallback : json::textForm(value);
}

std::optional<QString> presentText(const QVariant &value)
{
    if (json::isNone(value))
        return std::nullopt;
    return json::textForm(value);
}

QVariant textOrNull(const QVariant &value)
{
    const auto text = presentText(value);
    return text ? QVariant(*text) : QVariant();
}

QString digitsOnly(const QString &text)
{
    QString out;
    // Only ASCII digits pass, which QChar::isDigit would not ensure: "+12 3-4" gives "1234".
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    return out;
}

QString jsonText(const QVariant &value)
{
    if (json::isList(value))
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(value.toList())).toJson(QJsonDocument::Compact));
    // Whatever is not a list is written as an object, and asMap turns a value that is no map into
    // "{}".
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(asMap(value))).toJson(QJsonDocument::Compact));
}

bool parseBool(const QVariant &value)
{
    if (json::isNone(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (json::isNumber(value))
        return value.toDouble() != 0;
    // Text is not trimmed, and only these three words count, in any case. The text "2" is
    // therefore false although the number 2 is true.
    const QString text = json::textForm(value).toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
}

std::optional<double> parseDouble(const QVariant &value)
{
    if (json::isNone(value))
        return std::nullopt;
    if (json::isNumber(value))
        return value.toDouble();
    QString text = json::textForm(value);
    // Plain spaces are removed first, so "1 250.5" reads as 1250.5. Text that still does not
    // parse, including an empty one, throws rather than giving none.
    text.remove(QLatin1Char(' '));
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok)
        throw json::FormatError(QStringLiteral("Invalid double: %1").arg(json::textForm(value)));
    return number;
}

// A missing data_json counts as "{}", so an item can still be built from the columns alone; text
// that is not a JSON object gives none.
std::optional<QVariantMap> itemFromDataJson(const QVariantMap &row, std::initializer_list<const char *> keysFromColumns)
{
    const QJsonDocument doc =
        QJsonDocument::fromJson(textOr(row.value(QStringLiteral("data_json")), QStringLiteral("{}")).toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    QVariantMap item = doc.object().toVariantMap();
    for (const char *key : keysFromColumns) {
        const QString name = QString::fromLatin1(key);
        // The JSON wins over the column for these keys, which only fill gaps. sync_status below is
        // the opposite: the column replaces whatever the JSON held.
        if (item.value(name).isNull())
            item.insert(name, row.value(name));
    }
    item.insert(QStringLiteral("sync_status"), row.value(QStringLiteral("sync_status")));
    return item;
}

} // namespace app::cachevalues
