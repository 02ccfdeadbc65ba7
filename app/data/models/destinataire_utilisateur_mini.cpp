/*
 * Builds a recipient's user from a decoded map and gives the name to show for it. fromJson
 * converts its object to a variant map and hands it to fromMap.
 */
#include "app/data/models/destinataire_utilisateur_mini.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

QString DestinataireUtilisateurMini::displayName() const
{
    // Trimming drops the joining space when one part is missing: no prenom and nom "Diallo" give "
    // Diallo", then "Diallo".
    const QString name = (prenom.value_or(QString()) + QLatin1Char(' ') + nom.value_or(QString())).trimmed();
    return name.isEmpty() ? QStringLiteral("—") : name;
}

DestinataireUtilisateurMini DestinataireUtilisateurMini::fromMap(const QVariantMap &map)
{
    DestinataireUtilisateurMini u;
    u.id = integer(at(map, QStringLiteral("id")));
    u.nom = text(at(map, QStringLiteral("nom")));
    u.prenom = text(at(map, QStringLiteral("prenom")));
    u.email = text(at(map, QStringLiteral("email")));
    return u;
}

DestinataireUtilisateurMini DestinataireUtilisateurMini::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
