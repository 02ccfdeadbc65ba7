/*
 * Computes one subject's average from its two marks, and a student's totals over a list of mark
 * records. The functions do not call each other: the totals take the average already stored in
 * each record. Both hold coefficients within the same limits.
 */
#include "app/data/models/note_averages.h"

#include "app/data/models/note_api_model.h"
#include "app/utils/decimal_rounding.h"

#include <cmath>

namespace app {

namespace {
// The totals repeat these limits as integer literals; change both together.
constexpr double kMinCoefficient = 1.0;
constexpr double kMaxCoefficient = 99.0;
} // namespace

std::optional<double> computeNoteMoyenneFromScores(bool isPrimaire, std::optional<double> evaluation,
                                                   std::optional<double> composition, double coefficient)
{
    if (!composition)
        return std::nullopt;
    // A coefficient of -1 would divide by zero; the totals never count a
    // subject below 1 or above 99, and neither does its average.
    const double c = std::isnan(coefficient) ? kMinCoefficient : qBound(kMinCoefficient, coefficient, kMaxCoefficient);
    // Outside the primary cycle, marks 12 and 15 with coefficient 2 give (12 + 15 × 2) / 3 = 14.
    // Without an evaluation mark the composition mark stands alone.
    double value = *composition;
    if (!isPrimaire && evaluation)
        value = (fix2(*evaluation) + fix2(*composition) * c) / (c + 1.0);
    return fix2(value);
}

EleveNotesDisplayStats computeEleveNotesDisplayStats(const QList<NoteApiModel> &notes, bool isPrimaire)
{
    qint64 counted = 0;
    qint64 coefSum = 0;
    double weighted = 0.0;
    double plain = 0.0;
    for (const NoteApiModel &n : notes) {
        if (!n.moyenne)
            continue;
        // Presence decides, not value: a coefficient2 of 0 still wins over coefficient and is then
        // raised to 1.
        qint64 c = n.coefficient2 ? *n.coefficient2 : (n.coefficient ? *n.coefficient : 1);
        c = qBound<qint64>(qint64(1), c, qint64(99));
        ++counted;
        coefSum += c;
        weighted += *n.moyenne * double(c);
        plain += *n.moyenne;
    }
    EleveNotesDisplayStats s;
    // Leaving here with zeroed totals also keeps the divisions below from having a zero divisor.
    if (counted == 0)
        return s;
    s.nbreMatiere = counted;
    // Averages 10 (coefficient 1) and 16 (coefficient 3) give 26 / 2 = 13 in the primary cycle and
    // 58 / 4 = 14.5 outside it.
    if (isPrimaire) {
        s.moyenneGenerale = fix2(plain / double(counted));
        s.sommeCoef = counted;
        s.sommeNote = fix2(plain);
    } else {
        s.moyenneGenerale = fix2(weighted / double(coefSum));
        s.sommeCoef = coefSum;
        s.sommeNote = fix2(weighted);
    }
    return s;
}

} // namespace app
