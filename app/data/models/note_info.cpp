/*
 * Converts the marks of one student's row from and to maps, with JSON passing through the same two
 * map functions.
 */
#include "app/data/models/note_info.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

NoteInfo NoteInfo::fromMap(const QVariantMap &map)
{
    NoteInfo n;
    n.id = integer(at(map, QStringLiteral("id")));
    n.note1 = decimal(at(map, QStringLiteral("note1")));
    // This tests for presence, not for zero: a note1 of 0 is kept and "note" is not consulted.
    if (!n.note1)
        n.note1 = decimal(at(map, QStringLiteral("note")));
    n.note2 = decimal(at(map, QStringLiteral("note2")));
    n.moyenne = decimal(at(map, QStringLiteral("moyenne")));
    return n;
}

NoteInfo NoteInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

// A mark that was read from "note" is written back as "note1"; the other key is not restored.
QVariantMap NoteInfo::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("note1"), orNull(note1)},
            {QStringLiteral("note2"), orNull(note2)},
            {QStringLiteral("moyenne"), orNull(moyenne)}};
}

QJsonObject NoteInfo::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
