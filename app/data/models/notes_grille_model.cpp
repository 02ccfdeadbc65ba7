/*
 * Builds the grade grid in two steps: the subjects first, then the rows, each of which is read
 * against the finished subject list. JSON input is turned into a map and takes the same path.
 */
#include "app/data/models/notes_grille_model.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

NotesGrilleModel NotesGrilleModel::fromMap(const QVariantMap &map)
{
    NotesGrilleModel g;
    if (const auto l = list(at(map, QStringLiteral("matieres")))) {
        for (const QVariant &item : *l) {
            const auto m = object(item);
            if (!m)
                continue;
            // A subject with a malformed name is skipped like a non-object.
            try {
                g.matieres << MatiereInfo::fromMap(*m);
            } catch (const FormatError &) {
            }
        }
    }
    // This has to follow the subject loop, since each row is given g.matieres. A subject skipped
    // above is therefore not in the list the rows are read with.
    if (const auto l = list(at(map, QStringLiteral("data")))) {
        for (const QVariant &item : *l)
            if (const auto m = object(item))
                g.rows << EleveNotesGrilleRow::fromMap(*m, g.matieres);
    }
    return g;
}

NotesGrilleModel NotesGrilleModel::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
