/*
 * Converts the short user reference from and to a map, with JSON going through the same two
 * methods.
 */
#include "app/data/models/historique_utilisateur.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

HistoriqueUtilisateur HistoriqueUtilisateur::fromMap(const QVariantMap &map)
{
    // Positional initialisation: id, nom, prenom must stay in the order of the field declarations.
    return {integer(at(map, QStringLiteral("id"))), textOr(at(map, QStringLiteral("nom"))),
            textOr(at(map, QStringLiteral("prenom")))};
}

HistoriqueUtilisateur HistoriqueUtilisateur::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap HistoriqueUtilisateur::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)}, {QStringLiteral("nom"), nom}, {QStringLiteral("prenom"), prenom}};
}

QJsonObject HistoriqueUtilisateur::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
