#pragma once

#include <QString>

#include <compare>
#include <optional>

namespace app {

// A mark with two decimals, held as whole hundredths so that sums and
// averages are exact.
class Mark {
public:
    constexpr Mark() = default;
    static constexpr Mark fromHundredths(qint64 hundredths) { return Mark(hundredths); }
    // The stored value rounded as the records round it (fix2: half up on
    // the exact value the double holds, so 2.675, stored just below, is
    // 2.67); none for a value that is not finite or too large.
    static std::optional<Mark> fromDouble(double value);
    // "14", "14.5", "14,25", "-3.125": a decimal text with "." or "," as
    // the mark, rounded half up (away from zero) on its decimal value, so
    // "2.675" is 2.68. Blanks around are allowed; anything else gives none.
    static std::optional<Mark> parse(const QString &text);

    constexpr qint64 hundredths() const { return m_hundredths; }
    double toDouble() const { return double(m_hundredths) / 100.0; }
    // "14.50", "-0.25": always two decimals, a point as the mark.
    QString toText() const;

    friend constexpr auto operator<=>(const Mark &, const Mark &) = default;

    // n / d hundredths rounded half away from zero (d > 0); shared with
    // Average.
    static qint64 roundedQuotient(qint64 numerator, qint64 denominator);

private:
    constexpr explicit Mark(qint64 hundredths)
        : m_hundredths(hundredths)
    {
    }
    qint64 m_hundredths = 0;
};

} // namespace app
