/*
 * Converts the student reference of grade records to and from a keyed map, and joins its names. An
 * error thrown by fromMap reaches the caller: EleveNotesGrilleRow catches it and keeps its row,
 * while EleveNoteModel and EleveNotesModel let it pass.
 */
#include "app/data/models/eleve_info.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

QString EleveInfo::fullName() const
{
    return (prenom.value_or(QString()) + QLatin1Char(' ') + nom.value_or(QString())).trimmed();
}

EleveInfo EleveInfo::fromMap(const QVariantMap &map)
{
    EleveInfo e;
    e.id = integer(at(map, QStringLiteral("id")));
    // These four fields are read strictly: a numeric matricule such as 1204 throws instead of
    // being turned into text. A null is accepted, so the nulls toMap writes can be read back.
    e.matricule = plainText(at(map, QStringLiteral("matricule")), "matricule");
    e.nom = plainText(at(map, QStringLiteral("nom")), "nom");
    e.prenom = plainText(at(map, QStringLiteral("prenom")), "prenom");
    e.genre = plainText(at(map, QStringLiteral("genre")), "genre");
    // The fields from here on use the lenient reader and do not cause the throw.
    e.pere = text(at(map, QStringLiteral("pere")));
    e.mere = text(at(map, QStringLiteral("mere")));
    e.dateNaissance = text(at(map, QStringLiteral("date_naissance")));
    e.lieuNaissance = text(at(map, QStringLiteral("lieu_naissance")));
    e.photo = text(at(map, QStringLiteral("photo")));
    return e;
}

EleveInfo EleveInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap EleveInfo::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("matricule"), orNull(matricule)},
            {QStringLiteral("nom"), orNull(nom)},
            {QStringLiteral("prenom"), orNull(prenom)},
            {QStringLiteral("genre"), orNull(genre)},
            {QStringLiteral("pere"), orNull(pere)},
            {QStringLiteral("mere"), orNull(mere)},
            {QStringLiteral("date_naissance"), orNull(dateNaissance)},
            {QStringLiteral("lieu_naissance"), orNull(lieuNaissance)},
            {QStringLiteral("photo"), orNull(photo)}};
}

QJsonObject EleveInfo::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
