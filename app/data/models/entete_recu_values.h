#pragma once

// Shared conversions of the receipt-header style records: colours, flags
// and sizes as the header editor and older settings write them.

#include <QColor>
#include <QString>
#include <QVariant>

#include <optional>

namespace app {

// "#" and six hexadecimal digits, upper-cased: the text is trimmed, a "#" is
// put in front when missing; anything else gives `fallback` as given.
QString normalizeEnteteHex(const std::optional<QString> &text, const QString &fallback = QStringLiteral("#0D47A1"));

// A boolean is kept; a number is true when not 0; a text, lower-cased but not
// trimmed, is true for "1", "true", "yes" and false for "0", "false", "no";
// anything else gives `fallback`.
bool enteteAsBool(const QVariant &value, bool fallback = false);

// The opaque colour of a "#RRGGBB" text (trimmed, first "#" removed); none
// for any other length or a character that is not hexadecimal.
std::optional<QColor> parseEnteteHexColor(const QString &text);

// A size in points: a number, or a text holding one; `fallback` otherwise;
// then kept within [min, max].
double enteteSize(const QVariant &value, double fallback, double min, double max);

} // namespace app
