#pragma once

// Reading rules of the finance records (fees, payments, accounts, pay) that
// the general lenient reader does not hold. They build on json_reader.h and
// follow its conventions: values are QVariant, "none" is an absent key, an
// invalid QVariant or a JSON null, and a value of a kind that a record does
// not accept throws json::FormatError.

#include "app/utils/json_reader.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace app::json {

// ---- money -----------------------------------------------------------------

// The amount written in a money text as people type it: "150 000 GNF",
// "1.500.000", "150000.00", "1 500,50". Only digits, "." and "," count (a
// currency, spaces and signs are dropped). The last separator is the decimal
// mark when it appears once and is followed by one or two digits that end the
// text; every other separator groups thousands. None when no digit is left.
std::optional<double> amountInText(const QString &text);

// Whole francs of an amount: the nearest integer, a half going away from
// zero; none when the amount is not finite or beyond 64 bits.
std::optional<qint64> roundedFrancs(double amount);

// Whole francs: an integer is kept; a real is rounded ("1500.0" and 1500.0
// give 1500); any other value's text is read as an integer or a decimal
// number and rounded. None for none and for a text that is no number.
std::optional<qint64> wholeFrancs(const QVariant &v);

// As wholeFrancs, after every space of the text form is removed
// ("50 000" gives 50000).
std::optional<qint64> wholeFrancsUnspaced(const QVariant &v);

// One amount of an instalment plan: an integer is kept, a real is rounded,
// anything else is read with amountInText and rounded; 0 when nothing is
// readable (none included).
qint64 instalmentFrancs(const QVariant &v);

// Amount with spaces allowed: none gives 0; a number its value; a text with
// every space removed is parsed; 0 when that fails and for any other kind.
double unspacedAmountOr0(const QVariant &v);

// As unspacedAmountOr0, but none gives none and a text that is no number
// throws FormatError.
std::optional<double> unspacedAmountStrict(const QVariant &v, const char *key);

// Strict amount: none gives 0; a number its value; any other value's text is
// parsed as it stands, and a text that is no number throws FormatError.
double amountStrict(const QVariant &v, const char *key);

// Cleaned amount of a fee: none gives none; a number its value; any other
// value's text keeps only digits, ".", "," and "-", every "," becomes "."
// and the rest is parsed ("1 500 000 GNF" gives 1500000, "12,5" gives 12.5,
// "1.500.000" gives none).
std::optional<double> cleanedAmount(const QVariant &v);

// ---- integers --------------------------------------------------------------

// A required integer: an integer is kept; any other value (none included)
// is parsed from its text form, and a failure throws FormatError.
qint64 integerOrFail(const QVariant &v, const char *key);

// ---- flags -----------------------------------------------------------------

// True only for the boolean true (the number 1 and the text "1" are false).
bool isTrue(const QVariant &v);

// Settings flag: none gives none; a boolean is kept; an integer is true when
// not 0; a text, trimmed and lower-cased, is true for "true" and "1" and false
// otherwise; any other kind (a real included) gives none.
std::optional<bool> settingFlag(const QVariant &v);

// Yes-no flag: none gives `fallback`; a boolean is kept; a number is true
// when not 0; anything else's text, lower-cased (not trimmed), is true for
// "1" and "true" and false otherwise.
bool yesNo(const QVariant &v, bool fallback);

// None gives none; a boolean is kept; any other kind throws FormatError.
std::optional<bool> boolOrFail(const QVariant &v, const char *key);

// ---- nesting ---------------------------------------------------------------

// None gives none; an object is kept; any other kind throws FormatError.
std::optional<QVariantMap> objectOrFail(const QVariant &v, const char *key);

// None gives none; a list is kept; any other kind throws FormatError.
std::optional<QVariantList> listOrFail(const QVariant &v, const char *key);

// The objects of a list, in order; other elements are dropped. None when the
// value is not a list.
std::optional<QList<QVariantMap>> objectsOf(const QVariant &v);

// The elements of a list, each of which must be an object (another kind
// throws FormatError). None when the value is none or not a list.
std::optional<QList<QVariantMap>> objectsOrFail(const QVariant &v, const char *key);

// ---- dates -----------------------------------------------------------------

// As `date`, and a value that is not none but does not parse logs
// "Erreur de conversion de date: {error} pour la valeur: {value}" before
// giving none. A last-change date read this way stays absent instead of
// becoming the current time, so that a pending local row wins the conflict.
std::optional<PreciseDateTime> dateLogged(const QVariant &v);

// ---- nested records --------------------------------------------------------
// T has a static fromMap(const QVariantMap &) and a toMap() const.

// The record read from map[key] when that is an object, else none.
template<typename T>
std::optional<T> nestedRecord(const QVariantMap &map, const char *key)
{
    if (const auto obj = object(at(map, QString::fromUtf8(key))))
        return T::fromMap(*obj);
    return std::nullopt;
}

// The records read from the objects of the list map[key] (other elements
// dropped); none when it is not a list.
template<typename T>
std::optional<QList<T>> nestedList(const QVariantMap &map, const char *key)
{
    const auto objects = objectsOf(at(map, QString::fromUtf8(key)));
    if (!objects)
        return std::nullopt;
    QList<T> out;
    for (const QVariantMap &obj : *objects)
        out.append(T::fromMap(obj));
    return out;
}

template<typename T>
QVariant mapOrNull(const std::optional<T> &record)
{
    return record ? QVariant(record->toMap()) : QVariant();
}

template<typename T>
QVariantList mapList(const QList<T> &records)
{
    QVariantList out;
    for (const T &r : records)
        out.append(r.toMap());
    return out;
}

template<typename T>
QVariant mapListOrNull(const std::optional<QList<T>> &records)
{
    return records ? QVariant(mapList(*records)) : QVariant();
}

} // namespace app::json
