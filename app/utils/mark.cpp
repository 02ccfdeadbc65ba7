/*
 * Turns doubles and typed decimal text into whole hundredths and prints them back, with the sign
 * handled apart from the magnitude in text and in division. Text is converted from its digits
 * without passing through a double, so it can round differently from the same figure given as a
 * double.
 */
#include "app/utils/mark.h"

#include "app/utils/decimal_rounding.h"

#include <QRegularExpression>

#include <cmath>

namespace app {

std::optional<Mark> Mark::fromDouble(double value)
{
    // The bound keeps the hundredths near 1e17 at most, well inside 64 bits.
    if (!std::isfinite(value) || std::fabs(value) > 1e15)
        return std::nullopt;
    // fix2 gives the double nearest the two-decimal result; times 100 it is
    // within a hair of a whole number.
    return Mark(qint64(std::llround(fix2(value) * 100.0)));
}

std::optional<Mark> Mark::parse(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^([+-]?)(\d{1,15})?(?:[.,](\d{1,15}))?$)"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty()))
        return std::nullopt;
    const qint64 whole = match.captured(2).isEmpty() ? 0 : match.captured(2).toLongLong();
    QString fraction = match.captured(3);
    // Two decimals kept, the third decides (half up on the decimal value).
    const bool roundUp = fraction.size() > 2 && fraction.at(2) >= QLatin1Char('5');
    // Padding makes the "5" of "14.5" count as 50 hundredths.
    fraction = fraction.left(2).leftJustified(2, QLatin1Char('0'));
    // The carry may reach the whole part: "2.999" gives 200 + 99 + 1 = 300.
    qint64 hundredths = whole * 100 + fraction.toLongLong() + (roundUp ? 1 : 0);
    if (match.captured(1) == QLatin1String("-"))
        hundredths = -hundredths;
    return Mark(hundredths);
}

QString Mark::toText() const
{
    // The sign is written separately because -25 / 100 is 0 and would lose it.
    const qint64 magnitude = m_hundredths < 0 ? -m_hundredths : m_hundredths;
    return QStringLiteral("%1%2.%3")
        .arg(m_hundredths < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

qint64 Mark::roundedQuotient(qint64 numerator, qint64 denominator)
{
    const qint64 magnitude = numerator < 0 ? -numerator : numerator;
    qint64 q = magnitude / denominator;
    // For -5 / 2 the magnitude leaves q = 2 and remainder 1; 2 * 1 reaches 2, so the result is -3.
    if (2 * (magnitude % denominator) >= denominator)
        ++q;
    return numerator < 0 ? -q : q;
}

} // namespace app
