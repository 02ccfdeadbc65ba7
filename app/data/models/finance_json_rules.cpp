/*
 * Reads amounts, integers, flags, nested records and dates from loosely typed values, with several
 * degrees of tolerance. Some readers answer unusable input with an empty optional or a plain
 * default; others take the key name and reject the value, so the choice of reader decides whether
 * one bad entry stops the caller. Text amounts are cleaned to a degree that differs by reader.
 * Fractions that must become whole francs share one rounding step, which also refuses what a
 * 64-bit integer cannot hold.
 */
#include "app/data/models/finance_json_rules.h"

#include <QDebug>

#include <cmath>

namespace app::json {

namespace {

// isSpace also covers the no-break spaces often used to group thousands, which a plain search for
// ' ' would miss.
QString withoutSpaces(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            out.append(c);
    return out;
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}

} // namespace

// ---- money -----------------------------------------------------------------

std::optional<double> amountInText(const QString &text)
{
    // Only digits and separators are kept, so currency names, signs and spaces drop out.
    QString kept;
    bool hasDigit = false;
    for (const QChar c : text) {
        // isDigit also accepts digits of other scripts; the bound keeps ASCII ones only.
        if (c.isDigit() && c.unicode() < 128) {
            kept.append(c);
            hasDigit = true;
        } else if (isSeparator(c)) {
            kept.append(c);
        }
    }
    if (!hasDigit)
        return std::nullopt;

    qsizetype mark = -1;
    for (qsizetype i = kept.size() - 1; i >= 0; --i) {
        if (isSeparator(kept.at(i))) {
            mark = i;
            break;
        }
    }
    if (mark >= 0) {
        // The last separator is a decimal mark only if one or two digits follow it and the same
        // character occurs once. "1.250,50" gives 1250.50, but "1.250" has three digits after the
        // dot and gives 1250, and "1.250.00" repeats the dot and gives 125000.
        const qsizetype after = kept.size() - mark - 1;
        if (after < 1 || after > 2 || kept.count(kept.at(mark)) != 1)
            mark = -1;
    }

    QString digits;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (i == mark)
            digits.append(QLatin1Char('.'));
        else if (!isSeparator(kept.at(i)))
            digits.append(kept.at(i));
    }
    // ",5" has become ".5" by now and is parsed as "0.5".
    if (digits.startsWith(QLatin1Char('.')))
        digits.prepend(QLatin1Char('0'));
    return parseDecimalText(digits);
}

std::optional<qint64> roundedFrancs(double amount)
{
    if (!std::isfinite(amount))
        return std::nullopt;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double r = std::round(amount);
    // The limit is 2^63. The lower end fits a qint64 but the upper does not, hence < on one side
    // and >= on the other. Converting a double outside the range is undefined behaviour, so this
    // must precede the cast.
    if (r < -9.2233720368547758e18 || r >= 9.2233720368547758e18)
        return std::nullopt;
    return qint64(r);
}

std::optional<qint64> wholeFrancs(const QVariant &v)
{
    switch (kindOf(v)) {
    case Kind::None:
        return std::nullopt;
    case Kind::Integer:
        return integer(v);
    case Kind::Real:
        return roundedFrancs(*decimal(v));
    default: {
        const QString t = textForm(v);
        // Integer text is tried first because a double cannot hold every whole number above 2^53
        // exactly.
        if (const auto i = parseIntegerText(t))
            return i;
        if (const auto d = parseDecimalText(t))
            return roundedFrancs(*d);
        return std::nullopt;
    }
    }
}

std::optional<qint64> wholeFrancsUnspaced(const QVariant &v)
{
    if (isNone(v))
        return std::nullopt;
    if (isNumber(v))
        return wholeFrancs(v);
    // "150 000" reaches wholeFrancs as "150000".
    return wholeFrancs(QVariant(withoutSpaces(textForm(v))));
}

qint64 instalmentFrancs(const QVariant &v)
{
    switch (kindOf(v)) {
    case Kind::Integer:
        return *integer(v);
    case Kind::Real:
        return roundedFrancs(*decimal(v)).value_or(0);
    default:
        // Text "1.250,50" is read as 1250.5 and returned as 1251. Text without a digit gives 0.
        if (const auto amount = amountInText(textForm(v)))
            return roundedFrancs(*amount).value_or(0);
        return 0;
    }
}

// Unreadable text and other types count as 0, so the caller cannot tell them from a real zero;
// unspacedAmountStrict keeps them apart.
double unspacedAmountOr0(const QVariant &v)
{
    switch (kindOf(v)) {
    case Kind::Integer:
    case Kind::Real:
        return *decimal(v);
    case Kind::Text:
        return parseDecimalText(withoutSpaces(textForm(v))).value_or(0.0);
    default:
        return 0.0;
    }
}

std::optional<double> unspacedAmountStrict(const QVariant &v, const char *key)
{
    if (isNone(v))
        return std::nullopt;
    if (isNumber(v))
        return decimal(v);
    if (const auto d = parseDecimalText(withoutSpaces(textForm(v))))
        return d;
    // Nothing is returned after this call, so rejectValue must not come back; the other strict
    // readers rely on that too.
    rejectValue(key, QStringLiteral("montant"), v);
}

// Null counts as 0 here, and spaces inside the text are not removed first, unlike in
// unspacedAmountStrict.
double amountStrict(const QVariant &v, const char *key)
{
    if (isNone(v))
        return 0.0;
    if (isNumber(v))
        return *decimal(v);
    if (const auto d = parseDecimalText(textForm(v)))
        return *d;
    rejectValue(key, QStringLiteral("montant"), v);
}

std::optional<double> cleanedAmount(const QVariant &v)
{
    if (isNone(v))
        return std::nullopt;
    if (isNumber(v))
        return decimal(v);
    // Each comma becomes a dot, whatever follows it: "1,250" is 1.25 here but 1250 in
    // amountInText. The minus sign is kept, so "-12,5 F" gives -12.5.
    QString kept;
    for (const QChar c : textForm(v)) {
        if ((c.isDigit() && c.unicode() < 128) || c == QLatin1Char('.') || c == QLatin1Char('-'))
            kept.append(c);
        else if (c == QLatin1Char(','))
            kept.append(QLatin1Char('.'));
    }
    return parseDecimalText(kept);
}

// ---- integers --------------------------------------------------------------

qint64 integerOrFail(const QVariant &v, const char *key)
{
    if (isInteger(v))
        return *integer(v);
    // Null is turned into a text that is not a number, so it ends in the rejection below instead
    // of an empty result.
    const QString t = isNone(v) ? QStringLiteral("null") : textForm(v);
    if (const auto i = parseIntegerText(t))
        return *i;
    rejectValue(key, QStringLiteral("entier"), v);
}

// ---- flags -----------------------------------------------------------------

bool isTrue(const QVariant &v)
{
    // No conversion is made: the number 1 and the text "true" both give false.
    return kindOf(v) == Kind::Bool && textForm(v) == QLatin1String("true");
}

std::optional<bool> settingFlag(const QVariant &v)
{
    switch (kindOf(v)) {
    case Kind::Bool:
        return isTrue(v);
    case Kind::Integer:
        return *integer(v) != 0;
    case Kind::Text: {
        // Text always yields an answer: "yes" is false, not empty. Only null, fractional numbers
        // and other types give no value.
        const QString t = textForm(v).trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("1");
    }
    default:
        return std::nullopt;
    }
}

bool yesNo(const QVariant &v, bool fallback)
{
    switch (kindOf(v)) {
    case Kind::None:
        return fallback;
    case Kind::Bool:
        return isTrue(v);
    case Kind::Integer:
    case Kind::Real:
        return *decimal(v) != 0.0;
    default: {
        // The fallback serves null alone; unknown text is false. The text is not trimmed, so " 1"
        // is false here but true in settingFlag.
        const QString t = textForm(v).toLower();
        return t == QLatin1String("1") || t == QLatin1String("true");
    }
    }
}

std::optional<bool> boolOrFail(const QVariant &v, const char *key)
{
    if (isNone(v))
        return std::nullopt;
    // Null has been dealt with above, so the false passed here does not stand in for a missing
    // flag.
    return mustBeBool(v, false, key);
}

// ---- nesting ---------------------------------------------------------------

std::optional<QVariantMap> objectOrFail(const QVariant &v, const char *key)
{
    if (isNone(v))
        return std::nullopt;
    if (auto map = object(v))
        return map;
    rejectValue(key, QStringLiteral("objet"), v);
}

std::optional<QVariantList> listOrFail(const QVariant &v, const char *key)
{
    if (isNone(v))
        return std::nullopt;
    if (auto items = list(v))
        return items;
    rejectValue(key, QStringLiteral("liste"), v);
}

std::optional<QList<QVariantMap>> objectsOf(const QVariant &v)
{
    // An empty optional means there was no list, while an empty list means it held no objects;
    // entries of other types are skipped.
    const auto items = list(v);
    if (!items)
        return std::nullopt;
    QList<QVariantMap> out;
    for (const QVariant &item : *items)
        if (auto map = object(item))
            out.append(*map);
    return out;
}

std::optional<QList<QVariantMap>> objectsOrFail(const QVariant &v, const char *key)
{
    // Only the entries are strict: a value that is not a list gives an empty optional, but the
    // first entry that is not an object rejects the whole list.
    const auto items = list(v);
    if (!items)
        return std::nullopt;
    QList<QVariantMap> out;
    for (const QVariant &item : *items) {
        auto map = object(item);
        if (!map)
            rejectValue(key, QStringLiteral("liste d'objets"), item);
        out.append(*map);
    }
    return out;
}

// ---- dates -----------------------------------------------------------------

std::optional<PreciseDateTime> dateLogged(const QVariant &v)
{
    // Null is an ordinary missing date and returns before the warning, which is kept for values
    // that are present but unreadable.
    if (isNone(v))
        return std::nullopt;
    if (auto d = date(v))
        return d;
    qWarning().noquote() << QStringLiteral("Erreur de conversion de date: Invalid date format pour la valeur: %1")
                                .arg(textForm(v));
    return std::nullopt;
}

} // namespace app::json
