/*
 * Converts a grade-list row to and from a map, leaving the nested student and mark to EleveInfo
 * and NoteInfo.
 */
#include "app/data/models/eleve_note_model.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

EleveNoteModel EleveNoteModel::fromMap(const QVariantMap &map)
{
    EleveNoteModel m;
    m.inscriptionId = integer(at(map, QStringLiteral("inscription_id")));
    m.eleveId = integer(at(map, QStringLiteral("eleve_id")));
    // A value that is not an object leaves the student none, but an object with a malformed name
    // or matricule makes EleveInfo::fromMap throw, and the error passes on to the caller.
    if (const auto e = object(at(map, QStringLiteral("eleve"))))
        m.eleve = EleveInfo::fromMap(*e);
    if (const auto n = object(at(map, QStringLiteral("note"))))
        m.note = NoteInfo::fromMap(*n);
    return m;
}

EleveNoteModel EleveNoteModel::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap EleveNoteModel::toMap() const
{
    // A missing student or mark is written as a null QVariant, so its key stays present.
    return {{QStringLiteral("inscription_id"), orNull(inscriptionId)},
            {QStringLiteral("eleve_id"), orNull(eleveId)},
            {QStringLiteral("eleve"), eleve ? QVariant(eleve->toMap()) : QVariant()},
            {QStringLiteral("note"), note ? QVariant(note->toMap()) : QVariant()}};
}

QJsonObject EleveNoteModel::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
