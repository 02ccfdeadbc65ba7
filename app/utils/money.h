#pragma once

#include <QList>
#include <QString>

#include <compare>
#include <optional>

namespace app {

// An amount in whole Guinean francs. Sums and products are done on the
// 64-bit integer and fail instead of wrapping; no floating point is ever
// involved, so a total is the exact sum of its parts.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromFrancs(qint64 francs) { return Money(francs); }

    constexpr qint64 francs() const { return m_francs; }
    constexpr bool isZero() const { return m_francs == 0; }
    constexpr bool isNegative() const { return m_francs < 0; }

    // An amount as people type it and as the records read it: digits with
    // spaces (normal, no-break or thin), "." or "," grouping thousands
    // ("150 000", "150.000", "1.500.000"), a last separator followed by one
    // or two digits as the decimal mark ("1 500,50", "150000.00"), rounded to
    // the franc, half up; a trailing "GNF" or "FG"; or a compact form with
    // "k", "M" or "Md" ("150k", "1,5 M", "2 Md GNF"). A minus sign, any other
    // letter, no digit or an amount beyond 64 bits gives none.
    static std::optional<Money> parse(const QString &text);

    // "150 000 GNF": groups of three digits separated by a space.
    QString toText() const;
    // "1,5 M GNF", "150 k GNF", "2,3 Md GNF", "950 GNF": one decimal at most,
    // half up, ",0" left out.
    QString toCompactText() const;
    // "150 000" (no currency).
    static QString groupedDigits(qint64 value);

    std::optional<Money> plus(Money other) const;
    std::optional<Money> minus(Money other) const;
    std::optional<Money> times(qint64 factor) const;
    // The total of the amounts; none when it leaves the 64-bit range.
    static std::optional<Money> sum(const QList<Money> &amounts);

    friend constexpr auto operator<=>(const Money &, const Money &) = default;

private:
    constexpr explicit Money(qint64 francs)
        : m_francs(francs)
    {
    }
    qint64 m_francs = 0;
};

} // namespace app
