/*
 * Sums whole hundredths and divides once at the end, so no rounding error builds up from mark to
 * mark.
 */
#include "app/utils/average.h"

#include <QtGlobal>

namespace app {

std::optional<Average> Average::of(const QList<Mark> &marks)
{
    if (marks.isEmpty())
        return std::nullopt;
    qint64 sum = 0;
    for (const Mark &mark : marks)
        sum += mark.hundredths();
    return Average(Mark::roundedQuotient(sum, qint64(marks.size())));
}

std::optional<Average> Average::weighted(const QList<std::pair<Mark, qint64>> &marksAndCoefficients)
{
    if (marksAndCoefficients.isEmpty())
        return std::nullopt;
    qint64 sum = 0;
    qint64 coefficients = 0;
    for (const auto &[mark, coefficient] : marksAndCoefficients) {
        // Holding the coefficient to at least 1 keeps the divisor above zero: marks 10.00 and
        // 16.00 with coefficients 0 and 2 give (1000 + 3200) / 3 = 1400, so 14.00.
        const qint64 c = qBound(qint64(1), qint64(coefficient), qint64(99));
        sum += mark.hundredths() * c;
        coefficients += c;
    }
    return Average(Mark::roundedQuotient(sum, coefficients));
}

} // namespace app
