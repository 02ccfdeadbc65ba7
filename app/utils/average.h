#pragma once

#include "app/utils/mark.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace app {

// An average of marks with two decimals, computed on whole hundredths and
// rounded half up on its exact decimal value.
class Average {
public:
    constexpr Average() = default;
    static constexpr Average fromHundredths(qint64 hundredths) { return Average(hundredths); }

    // The plain mean; none for no mark.
    static std::optional<Average> of(const QList<Mark> &marks);
    // The mean weighted by coefficients, each held between 1 and 99 as the
    // report totals hold them; none for no mark.
    static std::optional<Average> weighted(const QList<std::pair<Mark, qint64>> &marksAndCoefficients);

    constexpr qint64 hundredths() const { return m_hundredths; }
    double toDouble() const { return double(m_hundredths) / 100.0; }
    Mark toMark() const { return Mark::fromHundredths(m_hundredths); }
    // "13.20".
    QString toText() const { return toMark().toText(); }

    friend constexpr auto operator<=>(const Average &, const Average &) = default;

private:
    constexpr explicit Average(qint64 hundredths)
        : m_hundredths(hundredths)
    {
    }
    qint64 m_hundredths = 0;
};

} // namespace app
