#pragma once

#include <QList>

#include <optional>

namespace app {

struct NoteApiModel;

// A subject average from the evaluation and composition marks: outside the
// primary cycle (evaluation + composition × coefficient) / (coefficient + 1),
// otherwise the composition mark; fixed to two decimals. The coefficient is
// taken within 1 to 99, as in the totals. None without a composition mark.
std::optional<double> computeNoteMoyenneFromScores(bool isPrimaire, std::optional<double> evaluation,
                                                   std::optional<double> composition, double coefficient);

struct EleveNotesDisplayStats
{
    double moyenneGenerale = 0.0;
    qint64 nbreMatiere = 0;
    qint64 sommeCoef = 0;
    double sommeNote = 0.0;
};

// A student's totals over the marks that have an average: weighted by
// coefficient (coefficient2, else coefficient, else 1, within 1 to 99)
// outside the primary cycle, plain in it.
EleveNotesDisplayStats computeEleveNotesDisplayStats(const QList<NoteApiModel> &notes, bool isPrimaire);

} // namespace app
