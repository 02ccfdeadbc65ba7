#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <initializer_list>
#include <optional>

// Readings shared by the stores of the operational tables and the list
// caches that keep the back end's items as JSON.
namespace app::cachevalues {

// An object as a text-keyed map; anything else gives an empty map.
QVariantMap asMap(const QVariant &value);
// A JSON object held as a map or as its text; none for anything else.
std::optional<QVariantMap> decodeMap(const QVariant &value);
// Integer, or its text parsed; a real goes through its text (12.0 gives none).
std::optional<qint64> parseInt(const QVariant &value);
// As parseInt, a real truncated toward zero.
std::optional<qint64> parseIntTruncated(const QVariant &value);
// The first value that parseInt reads.
std::optional<qint64> firstInt(std::initializer_list<QVariant> values);
QVariant intOrNull(const std::optional<qint64> &value);
// The value's text; `fallback` for none.
QString textOr(const QVariant &value, const QString &fallback = QString());
std::optional<QString> presentText(const QVariant &value);
// textOrNone as a column value: NULL for none.
QVariant textOrNull(const QVariant &value);
QString digitsOnly(const QString &text);
// Compact JSON text of a map or a list.
QString jsonText(const QVariant &value);
// A part of a record kept as the JSON text of its map; NULL without one.
template<typename Part>
QVariant partJsonOrNull(const std::optional<Part> &part)
{
    return part ? QVariant(jsonText(part->toMap())) : QVariant();
}
// true, non-zero numbers, "1", "true", "yes".
bool parseBool(const QVariant &value);
// Number, or text without plain spaces parsed; none for none. Throws
// json::FormatError for text that is no number.
std::optional<double> parseDouble(const QVariant &value);

// The item of a list cache row: the back end's item kept whole in
// data_json, the given keys it lacks filled from their columns, and the row's
// sync_status. None when data_json holds no object.
std::optional<QVariantMap> itemFromDataJson(const QVariantMap &row, std::initializer_list<const char *> keysFromColumns);

} // namespace app::cachevalues
