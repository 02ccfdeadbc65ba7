/*
 * Converts mark records between maps with snake-case keys and typed fields, in both directions.
 * JSON input is first turned into a variant map, and JSON output is built from the map output, so
 * the two map functions hold the only lists of keys. The nested subject, student, class, group and
 * year records convert themselves; the templates here only decide between a record and none.
 */
#include "app/data/models/note_api_model.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

namespace {
// When object() yields no map the field is left empty and the rest of the record is still read. An
// exception thrown inside T::fromMap is not caught here and ends the reading of the whole mark.
template<typename T>
std::optional<T> nestedRecordAt(const QVariantMap &map, const char *key)
{
    if (const auto m = object(at(map, QString::fromUtf8(key))))
        return T::fromMap(*m);
    return std::nullopt;
}

// An absent record becomes an invalid QVariant, so its key stays in the map instead of
// disappearing.
template<typename T>
QVariant nestedMap(const std::optional<T> &v)
{
    return v ? QVariant(v->toMap()) : QVariant();
}
} // namespace

NoteApiModel NoteApiModel::fromMap(const QVariantMap &map)
{
    NoteApiModel n;
    n.id = integer(at(map, QStringLiteral("id")));
    // The key is given twice, once for the lookup and once to plainText; change both together.
    n.uuid = plainText(at(map, QStringLiteral("uuid")), "uuid");
    n.note1 = decimal(at(map, QStringLiteral("note1")));
    n.note2 = decimal(at(map, QStringLiteral("note2")));
    n.moyenne = decimal(at(map, QStringLiteral("moyenne")));
    // A coefficient of 2.0 or "2.00" is the coefficient 2.
    n.coefficient = wholeNumber(at(map, QStringLiteral("coefficient")));
    n.coefficient2 = wholeNumber(at(map, QStringLiteral("coefficient2")));
    n.moyenneClasseMin = decimal(at(map, QStringLiteral("moyenne_classe_min")));
    n.moyenneClasseMax = decimal(at(map, QStringLiteral("moyenne_classe_max")));
    n.session = plainText(at(map, QStringLiteral("session")), "session");
    n.isDeleted = flagOne(at(map, QStringLiteral("is_deleted")));
    n.createdAt = plainText(at(map, QStringLiteral("created_at")), "created_at");
    n.updatedAt = plainText(at(map, QStringLiteral("updated_at")), "updated_at");
    n.matiere = nestedRecordAt<MatiereInfo>(map, "matiere");
    n.eleve = nestedRecordAt<EleveInfo>(map, "eleve");
    n.classe = nestedRecordAt<ClasseInfo>(map, "classe");
    n.groupe = nestedRecordAt<GroupeInfo>(map, "groupe");
    n.annee = nestedRecordAt<AnneeInfo>(map, "annee");
    return n;
}

NoteApiModel NoteApiModel::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

// Writes each key even when its field is empty, under the names fromMap reads, so a new field has
// to be added in both functions. is_deleted is a plain bool and has no empty state.
QVariantMap NoteApiModel::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("uuid"), orNull(uuid)},
            {QStringLiteral("note1"), orNull(note1)},
            {QStringLiteral("note2"), orNull(note2)},
            {QStringLiteral("moyenne"), orNull(moyenne)},
            {QStringLiteral("coefficient"), orNull(coefficient)},
            {QStringLiteral("coefficient2"), orNull(coefficient2)},
            {QStringLiteral("moyenne_classe_min"), orNull(moyenneClasseMin)},
            {QStringLiteral("moyenne_classe_max"), orNull(moyenneClasseMax)},
            {QStringLiteral("session"), orNull(session)},
            {QStringLiteral("is_deleted"), isDeleted},
            {QStringLiteral("created_at"), orNull(createdAt)},
            {QStringLiteral("updated_at"), orNull(updatedAt)},
            {QStringLiteral("matiere"), nestedMap(matiere)},
            {QStringLiteral("eleve"), nestedMap(eleve)},
            {QStringLiteral("classe"), nestedMap(classe)},
            {QStringLiteral("groupe"), nestedMap(groupe)},
            {QStringLiteral("annee"), nestedMap(annee)}};
}

QJsonObject NoteApiModel::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
