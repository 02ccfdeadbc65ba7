#pragma once

#include "app/data/models/eleve_notes_grille_row.h"
#include "app/data/models/matiere_info.h"

#include <QJsonObject>
#include <QList>
#include <QVariantMap>

namespace app {

// The all-subjects grade grid of a class.
struct NotesGrilleModel
{
    QList<MatiereInfo> matieres;
    QList<EleveNotesGrilleRow> rows;

    // Never fails: elements that are not objects are skipped.
    static NotesGrilleModel fromMap(const QVariantMap &map);
    static NotesGrilleModel fromJson(const QJsonObject &json);
};

} // namespace app
