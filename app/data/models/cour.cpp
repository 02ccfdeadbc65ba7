/*
 * Converts a timetable course between back-end objects and the struct, and gives the teacher's
 * name for display. The class, group, subject and teacher are each held as an id and as an
 * optional nested record; the two are read from separate keys and nothing here checks that they
 * agree. The JSON forms go through the map forms.
 */
#include "app/data/models/cour.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

namespace {
// Hands the value to T's own fromMap when it is an object. Otherwise the result is nullopt, and
// the course is still read, just without that record.
template<typename T>
std::optional<T> nestedRecord(const QVariant &v)
{
    if (const auto m = object(v))
        return T::fromMap(*m);
    return std::nullopt;
}

// Counterpart of nestedRecord for writing: an absent record becomes an invalid QVariant, so its
// key stays in the map without a value.
template<typename T>
QVariant nestedMap(const std::optional<T> &v)
{
    return v ? QVariant(v->toMap()) : QVariant();
}
} // namespace

// Looks at the nested record alone: a course with utilisateurId set but no utilisateur still gives
// "-".
QString Cour::enseignantNom() const
{
    if (!utilisateur)
        return QStringLiteral("-");
    return utilisateur->fullName();
}

Cour Cour::fromMap(const QVariantMap &map)
{
    Cour c;
    // The course's own id falls back to 0, while the four linked ids below can stay absent.
    c.id = integerOr(at(map, QStringLiteral("id")), 0);
    c.jour = textOr(at(map, QStringLiteral("jour")));
    c.heureDebut = textOr(at(map, QStringLiteral("heure_debut")));
    c.heureFin = textOr(at(map, QStringLiteral("heure_fin")));
    c.classeId = integer(at(map, QStringLiteral("classe_id")));
    c.groupeId = integer(at(map, QStringLiteral("groupe_id")));
    c.matiereId = integer(at(map, QStringLiteral("matiere_id")));
    c.utilisateurId = integer(at(map, QStringLiteral("utilisateur_id")));
    c.classe = nestedRecord<CourClasse>(at(map, QStringLiteral("classe")));
    c.groupe = nestedRecord<CourGroupe>(at(map, QStringLiteral("groupe")));
    c.matiere = nestedRecord<CourMatiere>(at(map, QStringLiteral("matiere")));
    c.utilisateur = nestedRecord<CourUtilisateur>(at(map, QStringLiteral("utilisateur")));
    return c;
}

Cour Cour::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap Cour::toMap() const
{
    return {{QStringLiteral("id"), qlonglong(id)},
            {QStringLiteral("jour"), jour},
            {QStringLiteral("heure_debut"), heureDebut},
            {QStringLiteral("heure_fin"), heureFin},
            {QStringLiteral("classe_id"), orNull(classeId)},
            {QStringLiteral("groupe_id"), orNull(groupeId)},
            {QStringLiteral("matiere_id"), orNull(matiereId)},
            {QStringLiteral("utilisateur_id"), orNull(utilisateurId)},
            {QStringLiteral("classe"), nestedMap(classe)},
            {QStringLiteral("groupe"), nestedMap(groupe)},
            {QStringLiteral("matiere"), nestedMap(matiere)},
            {QStringLiteral("utilisateur"), nestedMap(utilisateur)}};
}

QJsonObject Cour::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
