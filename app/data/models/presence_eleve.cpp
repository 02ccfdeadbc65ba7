/*
 * Completes the shared attendance fields with the student's nested object and derives display
 * names from the nested maps.
 */
#include "app/data/models/presence_eleve.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

PresenceEleve PresenceEleve::fromMap(const QVariantMap &map)
{
    PresenceEleve p;
    p.readCommon(map);
    p.eleve = object(at(map, QStringLiteral("eleve")));
    return p;
}

PresenceEleve PresenceEleve::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QString PresenceEleve::eleveNom() const
{
    if (!eleve)
        return QStringLiteral("N/A");
    // The trim removes the joining space when one part is empty: an empty prenom and the nom "X"
    // give " X", then "X".
    return (textOr(at(*eleve, QStringLiteral("prenom"))) + QLatin1Char(' ') + textOr(at(*eleve, QStringLiteral("nom"))))
        .trimmed();
}

QString PresenceEleve::groupeNom() const
{
    return nameOrNa(groupe);
}

QString PresenceEleve::matiereNom() const
{
    return nameOrNa(matiere);
}

} // namespace app
