#pragma once

#include "app/data/models/eleve_info.h"
#include "app/data/models/eleve_note_model.h"
#include "app/data/models/matiere_info.h"
#include "app/data/models/matiere_note_cell.h"

#include <QJsonObject>
#include <QList>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace app {

// One student's row of the grade grid: a cell per subject of the grid.
struct EleveNotesGrilleRow
{
    std::optional<qint64> inscriptionId;
    std::optional<qint64> eleveId;
    std::optional<EleveInfo> eleve;
    // One entry per grid subject with an id, in the grid's order; the cell
    // is none when the row has no marks for that subject.
    QList<std::pair<qint64, std::optional<MatiereNoteCell>>> notesParMatiere;
    std::optional<double> moyenneGenerale;

    // The cell of a subject, none when absent.
    std::optional<MatiereNoteCell> cellFor(qint64 matiereId) const;

    // Never fails.
    static EleveNotesGrilleRow fromMap(const QVariantMap &map, const QList<MatiereInfo> &matieres);
    static EleveNotesGrilleRow fromJson(const QJsonObject &json, const QList<MatiereInfo> &matieres);

    // The row as a grade-list row, without a mark.
    EleveNoteModel toEleveNoteModel() const;
};

} // namespace app
