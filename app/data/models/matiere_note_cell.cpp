/*
 * Reads one grade cell, accepting alternative keys for the id and the first mark.
 */
#include "app/data/models/matiere_note_cell.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

MatiereNoteCell MatiereNoteCell::fromMap(const QVariantMap &map)
{
    MatiereNoteCell c;
    const QVariant id = at(map, QStringLiteral("id"));
    // "note_id" is consulted only when "id" is null or missing; an "id" text that does not parse
    // does not fall back to it.
    if (isInteger(id))
        c.id = id.toLongLong();
    else
        c.id = parseIntegerText(textForm(isNone(id) ? at(map, QStringLiteral("note_id")) : id));
    c.note1 = decimal(at(map, QStringLiteral("note1")));
    // A readable "note1" wins over "note".
    if (!c.note1)
        c.note1 = decimal(at(map, QStringLiteral("note")));
    c.note2 = decimal(at(map, QStringLiteral("note2")));
    c.moyenne = decimal(at(map, QStringLiteral("moyenne")));
    return c;
}

MatiereNoteCell MatiereNoteCell::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
