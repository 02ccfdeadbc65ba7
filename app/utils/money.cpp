/*
 * Reads, prints and calculates amounts in whole francs on 64-bit integers. Parsing peels the
 * currency and then the unit off the end of the text, keeps digits and separators, decides which
 * separator is the decimal mark, and scales the whole and decimal parts separately. Printing works
 * on unsigned magnitudes and puts the sign back last. Overflow while parsing or calculating gives
 * none.
 */
#include "app/utils/money.h"

#include <iterator>

namespace app {

namespace {

struct MoneyUnit {
    const char *suffix;
    qint64 factor;
};

// Longest suffixes first, so "Md" is not read as "M" followed by a "d".
constexpr MoneyUnit kMoneyParseUnits[] = {
    {"Mds", 1'000'000'000}, {"Mrd", 1'000'000'000}, {"Md", 1'000'000'000},
    {"M", 1'000'000},       {"k", 1'000},           {"K", 1'000},
};

// Largest first, for the compact text.
constexpr MoneyUnit kMoneyDisplayUnits[] = {{"Md", 1'000'000'000}, {"M", 1'000'000}, {"k", 1'000}};

bool isMoneySeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Expects digits only; the empty text is 0, so ",5 M" has a whole part of 0.
std::optional<qint64> moneyDigitsValue(const QString &digits)
{
    qint64 value = 0;
    for (const QChar c : digits) {
        if (__builtin_mul_overflow(value, qint64(10), &value))
            return std::nullopt;
        if (__builtin_add_overflow(value, qint64(c.unicode() - '0'), &value))
            return std::nullopt;
    }
    return value;
}

// Text ends with `suffix` (case-insensitive when asked); removes it.
bool takeMoneySuffix(QString &text, const char *suffix, Qt::CaseSensitivity cs)
{
    const QString s = QString::fromLatin1(suffix);
    if (!text.endsWith(s, cs))
        return false;
    text.chop(s.size());
    // Trimming again brings the next suffix to the end: "1,5 M GNF" becomes "1,5 M", then "1,5".
    text = text.trimmed();
    return true;
}

} // namespace

std::optional<Money> Money::parse(const QString &input)
{
    QString text = input.trimmed();
    if (!takeMoneySuffix(text, "GNF", Qt::CaseInsensitive))
        takeMoneySuffix(text, "FG", Qt::CaseInsensitive);
    qint64 factor = 1;
    for (const MoneyUnit &unit : kMoneyParseUnits) {
        // Case counts here: in "5 m" the letter stays and the character check below refuses it.
        if (takeMoneySuffix(text, unit.suffix, Qt::CaseSensitive)) {
            factor = unit.factor;
            break;
        }
    }

    QString kept;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        // Signs and leftover letters stop here, so the later steps see only digits, points and
        // commas.
        if (!isAsciiDigit(c) && !isMoneySeparator(c))
            return std::nullopt;
        kept.append(c);
    }
    bool hasDigit = false;
    for (const QChar c : kept)
        hasDigit = hasDigit || isAsciiDigit(c);
    if (!hasDigit)
        return std::nullopt;

    // Where the decimal mark is, as the records read it: the last separator,
    // when it is the only one of its kind and one or two digits end the text.
    // In a compact amount ("1,5 M") a single separator is always the mark.
    qsizetype mark = -1;
    for (qsizetype i = kept.size() - 1; i >= 0 && mark < 0; --i) {
        if (isMoneySeparator(kept.at(i)))
            mark = i;
    }
    // Without a unit, "1.500,50" has a single comma with two digits after it, so the comma is the
    // mark. "150.000" has three digits after its point and "1.500.00" has two points, so both are
    // read as grouped and give 150000.
    if (mark >= 0) {
        const qsizetype after = kept.size() - mark - 1;
        const bool single = kept.count(kept.at(mark)) == 1;
        if (factor == 1) {
            if (after < 1 || after > 2 || !single)
                mark = -1;
        } else {
            int separators = 0;
            for (const QChar c : kept)
                separators += isMoneySeparator(c) ? 1 : 0;
            // Nine decimals at most keep the scale within 10^9 and the product computed below
            // under 10^18, inside 64 bits.
            if (separators != 1 || after < 1 || after > 9)
                return std::nullopt;
        }
    }

    QString whole;
    QString fraction;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QChar c = kept.at(i);
        if (!isAsciiDigit(c))
            continue;
        (mark >= 0 && i > mark ? fraction : whole).append(c);
    }
    const auto wholeValue = moneyDigitsValue(whole);
    if (!wholeValue)
        return std::nullopt;
    qint64 francs = 0;
    if (__builtin_mul_overflow(*wholeValue, factor, &francs))
        return std::nullopt;
    if (!fraction.isEmpty()) {
        // fraction / 10^n of the unit, rounded to the franc, half up.
        qint64 scale = 1;
        for (qsizetype i = 0; i < fraction.size(); ++i)
            scale *= 10;
        // At most nine digits arrive here, so the value is present. "1,5 M" gives 5 * 1 000 000 /
        // 10 = 500 000, added to 1 000 000.
        const qint64 scaled = *moneyDigitsValue(fraction) * factor;
        qint64 part = scaled / scale;
        // "1 500,50" leaves 50 over a scale of 100; 2 * 50 reaches 100, so the result is 1 501.
        if (2 * (scaled % scale) >= scale)
            ++part;
        if (__builtin_add_overflow(francs, part, &francs))
            return std::nullopt;
    }
    return Money(francs);
}

QString Money::groupedDigits(qint64 value)
{
    const bool negative = value < 0;
    // The magnitude as unsigned, so the smallest value has one too.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    const QString digits = QString::number(magnitude);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A space goes in when the count of digits still to write is a multiple of three:
        // "1234567" breaks before 2 and before 5.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.append(QLatin1Char(' '));
        out.append(digits.at(i));
    }
    return negative ? QLatin1Char('-') + out : out;
}

QString Money::toText() const
{
    return groupedDigits(m_francs) + QStringLiteral(" GNF");
}

QString Money::toCompactText() const
{
    const bool negative = m_francs < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(m_francs) : quint64(m_francs);
    if (magnitude < 1000)
        return toText();
    // Tenths of a unit, half up, in the smallest unit that keeps the figure
    // below 1 000: 999 950 is "1 M", not "1 000 k".
    constexpr int kLast = int(std::size(kMoneyDisplayUnits)) - 1;
    int chosen = kLast;
    quint64 tenths = 0;
    for (int i = kLast; i >= 0; --i) {
        const quint64 unit = quint64(kMoneyDisplayUnits[i].factor);
        chosen = i;
        // Splitting off whole units first avoids multiplying the full magnitude by ten. 1 250 000
        // in "k" gives 12 500 tenths, too many; in "M" it gives 10 + 3 = 13, shown as "1,3".
        tenths = (magnitude / unit) * 10 + ((magnitude % unit) * 10 + unit / 2) / unit;
        if (tenths < 10000)
            break;
    }
    // An amount too big even for the largest unit keeps that unit, and its figure is grouped.
    QString number = groupedDigits(qint64(tenths / 10));
    if (tenths % 10 != 0)
        number += QLatin1Char(',') + QString::number(tenths % 10);
    return (negative ? QStringLiteral("-") : QString()) + number + QLatin1Char(' ')
        + QString::fromLatin1(kMoneyDisplayUnits[chosen].suffix) + QStringLiteral(" GNF");
}

std::optional<Money> Money::plus(Money other) const
{
    qint64 out = 0;
    if (__builtin_add_overflow(m_francs, other.m_francs, &out))
        return std::nullopt;
    return Money(out);
}

std::optional<Money> Money::minus(Money other) const
{
    qint64 out = 0;
    if (__builtin_sub_overflow(m_francs, other.m_francs, &out))
        return std::nullopt;
    return Money(out);
}

std::optional<Money> Money::times(qint64 factor) const
{
    qint64 out = 0;
    if (__builtin_mul_overflow(m_francs, factor, &out))
        return std::nullopt;
    return Money(out);
}

// An empty list gives zero. A running total that overflows fails even if later amounts would bring
// it back into range.
std::optional<Money> Money::sum(const QList<Money> &amounts)
{
    Money total;
    for (const Money &amount : amounts) {
        const auto next = total.plus(amount);
        if (!next)
            return std::nullopt;
        total = *next;
    }
    return total;
}

} // namespace app
