/*
 * Reads and writes the user attached to an expense and joins the names for display; the JSON forms
 * go through the map forms, so a name that is not text makes both readers throw.
 */
#include "app/data/models/depense_utilisateur_info.h"

#include "app/utils/json_reader.h"

namespace app::depense {

using namespace app::json;

UtilisateurInfo UtilisateurInfo::fromMap(const QVariantMap &map)
{
    UtilisateurInfo u;
    u.id = integer(at(map, QStringLiteral("id")));
    u.nom = plainText(at(map, QStringLiteral("nom")), "nom");
    u.prenom = plainText(at(map, QStringLiteral("prenom")), "prenom");
    return u;
}

UtilisateurInfo UtilisateurInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap UtilisateurInfo::toMap() const
{
    return {
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("nom"), orNull(nom)},
        {QStringLiteral("prenom"), orNull(prenom)},
    };
}

QJsonObject UtilisateurInfo::toJson() const
{
    return toJsonObject(toMap());
}

QString UtilisateurInfo::fullName() const
{
    // An absent name counts as empty, and trimming removes the space it leaves: only nom "X" gives
    // "X", and neither name gives an empty text.
    return (prenom.value_or(QString()) + QLatin1Char(' ') + nom.value_or(QString())).trimmed();
}

} // namespace app::depense
