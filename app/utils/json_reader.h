#pragma once

// Lenient reading of the loosely typed values that the back end's JSON, the
// local rows and the caches hand to the record types. Every record reads its
// keys through these rules, so a rule lives here once.
//
// Values are QVariant: a QJsonObject is first turned into a QVariantMap
// (toVariantMap), which keeps integers (qlonglong, the full 64 bits) apart
// from reals (double). "None" is an absent key, an invalid QVariant or a JSON
// null.

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <initializer_list>
#include <optional>
#include <stdexcept>

namespace app::json {

// A value of a kind that a record does not accept; the parse of the whole
// record fails and the caller decides (skip the item, report, ...).
class FormatError : public std::runtime_error
{
public:
    explicit FormatError(const QString &message);
    QString message() const { return QString::fromStdString(what()); }
};

enum class Kind { None, Bool, Integer, Real, Text, List, Map, DateTime, Other };

Kind kindOf(const QVariant &v);
bool isNone(const QVariant &v);
inline bool isMap(const QVariant &v) { return kindOf(v) == Kind::Map; }
inline bool isList(const QVariant &v) { return kindOf(v) == Kind::List; }
inline bool isText(const QVariant &v) { return kindOf(v) == Kind::Text; }
inline bool isInteger(const QVariant &v) { return kindOf(v) == Kind::Integer; }
inline bool isReal(const QVariant &v) { return kindOf(v) == Kind::Real; }
inline bool isNumber(const QVariant &v)
{
    const Kind k = kindOf(v);
    return k == Kind::Integer || k == Kind::Real;
}

// The kind of a value as error messages name it ("int", "String", ...).
QString kindName(const QVariant &v);
// Throws FormatError: the value under `key` is not of the expected kind.
[[noreturn]] void rejectValue(const char *key, const QString &expected, const QVariant &v);

// ---- access --------------------------------------------------------------

// The value under `key`, an invalid QVariant when absent.
QVariant at(const QVariantMap &map, const QString &key);
// The first of `keys` whose value is not none (an invalid QVariant if none is).
QVariant firstOf(const QVariantMap &map, std::initializer_list<const char *> keys);
// The value as a string-keyed map (a QVariantMap, QVariantHash or QJsonObject).
std::optional<QVariantMap> object(const QVariant &v);
// The value as a list (a QVariantList, QStringList or QJsonArray).
std::optional<QVariantList> list(const QVariant &v);
// map[outer][inner] when map[outer] is an object, else none.
QVariant nested(const QVariantMap &map, const QString &outer, const QString &inner);

// Conversions between the two forms of a record.
QVariantMap toVariantMap(const QJsonObject &object);
QJsonObject toJsonObject(const QVariantMap &map);

// ---- text ----------------------------------------------------------------

// The value's text form: a number gives its decimal digits (a real keeps its
// fraction, 2.0 gives "2.0"), a boolean "true"/"false", a date its ISO text,
// a list "[a, b]", a map "{k: v}". None gives the empty text.
QString textForm(const QVariant &v);
// None gives none; anything else its text form.
std::optional<QString> text(const QVariant &v);
// None gives `fallback`; anything else its text form.
QString textOr(const QVariant &v, const QString &fallback = QString());
// None gives none; a text is kept; any other kind throws FormatError.
std::optional<QString> plainText(const QVariant &v, const char *key);
// As plainText, with `fallback` for none.
QString plainTextOr(const QVariant &v, const QString &fallback, const char *key);

// ---- numbers -------------------------------------------------------------

// A decimal integer: optional blanks around, optional sign, digits, within
// 64 bits. No fraction, no exponent.
std::optional<qint64> parseIntegerText(const QString &text);
// A decimal number ("12.5", "-3", ".5", "1e3"), blanks around allowed,
// finite only; a comma is not a decimal separator.
std::optional<double> parseDecimalText(const QString &text);
// The real as a 64-bit integer when it is one; none when it has a fraction,
// is not finite or lies outside the integer range (a cast would be undefined).
std::optional<qint64> wholeReal(double value);
// The real as an int, truncated and held within the int range.
int clampedInt(double value);

// Integer: an integer is kept; any other value is parsed from its text form
// (so 2.0, whose text is "2.0", gives none); none gives none.
std::optional<qint64> integer(const QVariant &v);
// Integer, `fallback` when it gives none.
qint64 integerOr(const QVariant &v, qint64 fallback);
// Integer or text: an integer is kept, a text parsed; every other kind
// (none, real, boolean, list, map) gives none.
std::optional<qint64> integerOrText(const QVariant &v);
// Integer or text, strict: as integerOrText but a kind other than none,
// integer and text throws FormatError.
std::optional<qint64> integerOrTextStrict(const QVariant &v, const char *key);
// Must be a whole number or none; anything else throws FormatError.
std::optional<qint64> mustBeInteger(const QVariant &v, const char *key);
// Whole number: as `integer`, and also a real or a text that holds a whole
// value ("2.0", "2.00", 2.0) gives that integer; 2.5 gives none.
std::optional<qint64> wholeNumber(const QVariant &v);
// Count: an integer is kept; a real is truncated toward zero; anything else
// is parsed from its text form; 0 when none or not an integer text.
qint64 count(const QVariant &v);

// Decimal: none gives none; a number gives its value; anything else is
// parsed from its text form, none when that fails.
std::optional<double> decimal(const QVariant &v);
// Decimal, `fallback` for none (an unparsable text still gives none).
std::optional<double> decimalNoneAs(const QVariant &v, double fallback);
// Average: a number gives its value; anything else is parsed from its text
// form ("0" for none); 0.0 when that fails. Never none.
double average(const QVariant &v);
// Decimal or `fallback` (none and unparsable both give the fallback).
double decimalOr(const QVariant &v, double fallback);

// ---- flags ---------------------------------------------------------------

// Flag "one": a boolean is kept; the number 1 gives true; anything else
// (absent, 0, the text "1") gives false.
bool flagOne(const QVariant &v);
// As flagOne, and the text "1" gives true too.
bool flagOneOrText(const QVariant &v);
// A boolean is kept; an integer is true when not 0; a text, trimmed and
// lower-cased, is true for "true" and "1"; anything else false.
bool flagNonZero(const QVariant &v);
// Account flag: as flagNonZero, and the text "actif" is true too.
bool flagAccount(const QVariant &v);
// Tri-state: none gives none; a boolean is kept; an integer is true when 1;
// any other value's text, trimmed and lower-cased: "1"/"true" true,
// "0"/"false" false, anything else none.
std::optional<bool> triState(const QVariant &v);
// Must be a boolean; none gives `fallback`; other kinds throw FormatError.
bool mustBeBool(const QVariant &v, bool fallback, const char *key);
// A stored flag: as triState, `fallback` for none; a value that is no
// flag at all throws FormatError.
bool storedFlag(const QVariant &v, bool fallback, const char *key);

// ---- dates ---------------------------------------------------------------

// Date: none gives none; a date-time is kept; anything else is parsed from
// its text form as ISO-8601, none when that fails.
std::optional<PreciseDateTime> date(const QVariant &v);
// Date from text only: a text is parsed (none when it fails), a date-time is
// kept, every other kind gives none.
std::optional<PreciseDateTime> dateFromText(const QVariant &v);
// Date or now: as `date`, the current local time for none or a failure.
PreciseDateTime dateOrNow(const QVariant &v);
// As dateOrNow, and a failure logs "Erreur de conversion de date: {error}
// pour la valeur: {value}".
PreciseDateTime dateOrNowLogged(const QVariant &v);
// Epoch-aware date: none gives none; an integer is milliseconds since the
// epoch (local time); a real is seconds (truncated to milliseconds); a text
// is parsed (blank gives none); a date-time is kept. With `otherKindsAsText`
// other kinds go through their text form ("null" and empty give none),
// otherwise they give none. A failure logs `errorPrefix` with the error and
// "📍 Valeur reçue: {value} (type: {type})", and gives none.
std::optional<PreciseDateTime> epochAwareDate(const QVariant &v, bool otherKindsAsText,
                                              const QString &errorPrefix);

// Writes an optional date as ISO text, or null.
QVariant isoOrNull(const std::optional<PreciseDateTime> &d);

// ---- writing helpers -----------------------------------------------------

QVariant orNull(const std::optional<QString> &v);
QVariant orNull(const std::optional<qint64> &v);
QVariant orNull(const std::optional<double> &v);
QVariant orNull(const std::optional<bool> &v);
QVariant orNull(const std::optional<QVariantMap> &v);
QVariant orNull(const std::optional<QVariantList> &v);
QVariant orNull(const std::optional<QStringList> &v);

// An optional field of copyWith: the argument when given, else the old value.
template<typename T>
std::optional<T> keepOr(const std::optional<T> &given, const std::optional<T> &old)
{
    return given ? given : old;
}

} // namespace app::json
