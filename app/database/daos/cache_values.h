#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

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
// The value's text; `fallback` for none.
QString textOr(const QVariant &value, const QString &fallback = QString());
std::optional<QString> textOrNone(const QVariant &value);
QString digitsOnly(const QString &text);
// Compact JSON text of a map or a list.
QString jsonText(const QVariant &value);
// true, non-zero numbers, "1", "true", "yes".
bool parseBool(const QVariant &value);
// Number, or text without plain spaces parsed; none for none. Throws
// json::FormatError for text that is no number.
std::optional<double> parseDouble(const QVariant &value);

} // namespace app::cachevalues
