/*
 * Builds one grid row by matching a student's marks to the grid's subjects, and reduces it to a
 * grade-list row on request.
 */
#include "app/data/models/eleve_notes_grille_row.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

std::optional<MatiereNoteCell> EleveNotesGrilleRow::cellFor(qint64 matiereId) const
{
    // None has two causes here: the subject is not in the row, or its entry holds no cell.
    for (const auto &entry : notesParMatiere)
        if (entry.first == matiereId)
            return entry.second;
    return std::nullopt;
}

EleveNotesGrilleRow EleveNotesGrilleRow::fromMap(const QVariantMap &map, const QList<MatiereInfo> &matieres)
{
    EleveNotesGrilleRow r;
    r.inscriptionId = integer(at(map, QStringLiteral("inscription_id")));
    r.eleveId = integer(at(map, QStringLiteral("eleve_id")));
    if (const auto e = object(at(map, QStringLiteral("eleve")))) {
        // A malformed student block leaves the row without a student.
        try {
            r.eleve = EleveInfo::fromMap(*e);
        } catch (const FormatError &) {
        }
    }
    const auto cells = object(at(map, QStringLiteral("notes_par_matiere")));
    // The loop follows the subjects, not the received cells, so the rows of one grid line up.
    // Cells are keyed by the id as decimal text: subject 7 looks up "7". Marks for a subject
    // outside the list are ignored.
    for (const MatiereInfo &m : matieres) {
        if (!m.id)
            continue;
        std::optional<MatiereNoteCell> cell;
        if (cells) {
            if (const auto c = object(at(*cells, QString::number(*m.id))))
                cell = MatiereNoteCell::fromMap(*c);
        }
        r.notesParMatiere.append({*m.id, cell});
    }
    r.moyenneGenerale = decimal(at(map, QStringLiteral("moyenne_generale")));
    return r;
}

EleveNotesGrilleRow EleveNotesGrilleRow::fromJson(const QJsonObject &json, const QList<MatiereInfo> &matieres)
{
    return fromMap(toVariantMap(json), matieres);
}

EleveNoteModel EleveNotesGrilleRow::toEleveNoteModel() const
{
    // The cells and the general average are not carried over, and note stays none.
    EleveNoteModel m;
    m.inscriptionId = inscriptionId;
    m.eleveId = eleveId;
    m.eleve = eleve;
    return m;
}

} // namespace app
