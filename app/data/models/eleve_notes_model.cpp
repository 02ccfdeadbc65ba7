/*
 * Gathers a student, the list of marks and the totals from one map, and writes them back in the
 * same shape through the nested models' own conversions.
 */
#include "app/data/models/eleve_notes_model.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

EleveNotesModel EleveNotesModel::fromMap(const QVariantMap &map)
{
    EleveNotesModel m;
    if (const auto e = object(at(map, QStringLiteral("eleve"))))
        m.eleve = EleveInfo::fromMap(*e);
    // A "notes" value that is missing or not a list gives an empty list without an error.
    if (const auto l = list(at(map, QStringLiteral("notes")))) {
        for (const QVariant &item : *l) {
            // One bad element rejects the whole record, so marks are not dropped silently.
            const auto o = object(item);
            if (!o)
                throw FormatError(QStringLiteral("\"notes\" doit contenir des objets"));
            m.notes << NoteApiModel::fromMap(*o);
        }
    }
    if (const auto s = object(at(map, QStringLiteral("statistiques"))))
        m.statistiques = NoteStatistics::fromMap(*s);
    return m;
}

EleveNotesModel EleveNotesModel::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap EleveNotesModel::toMap() const
{
    QVariantList notesList;
    for (const NoteApiModel &n : notes)
        notesList << n.toMap();
    // "notes" is written as a list even when empty, while a missing student or totals become null.
    return {{QStringLiteral("eleve"), eleve ? QVariant(eleve->toMap()) : QVariant()},
            {QStringLiteral("notes"), notesList},
            {QStringLiteral("statistiques"), statistiques ? QVariant(statistiques->toMap()) : QVariant()}};
}

QJsonObject EleveNotesModel::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
