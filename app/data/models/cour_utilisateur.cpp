/*
 * Converts the teacher record nested in a timetable course and joins its two names for display;
 * the JSON forms go through the map forms.
 */
#include "app/data/models/cour_utilisateur.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

QString CourUtilisateur::fullName() const
{
    // Trimming drops the joining space when one part is empty: prenom "" and nom "X" give "X", and
    // two empty parts give an empty text.
    return (prenom + QLatin1Char(' ') + nom).trimmed();
}

CourUtilisateur CourUtilisateur::fromMap(const QVariantMap &map)
{
    CourUtilisateur u;
    u.id = integerOr(at(map, QStringLiteral("id")), 0);
    u.nom = textOr(at(map, QStringLiteral("nom")));
    u.prenom = textOr(at(map, QStringLiteral("prenom")));
    return u;
}

CourUtilisateur CourUtilisateur::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap CourUtilisateur::toMap() const
{
    return {{QStringLiteral("id"), qlonglong(id)}, {QStringLiteral("nom"), nom}, {QStringLiteral("prenom"), prenom}};
}

QJsonObject CourUtilisateur::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
