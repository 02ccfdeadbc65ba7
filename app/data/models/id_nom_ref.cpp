/*
 * Converts an id and name pair from and to a map.
 */
#include "app/data/models/id_nom_ref.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

IdNomRef IdNomRef::fromMap(const QVariantMap &map)
{
    IdNomRef r;
    r.id = integer(at(map, QStringLiteral("id")));
    r.nom = plainText(at(map, QStringLiteral("nom")), "nom");
    return r;
}

IdNomRef IdNomRef::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

// Both keys are written even when the id or the name is none, so the map keeps the same two keys.
QVariantMap IdNomRef::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)}, {QStringLiteral("nom"), orNull(nom)}};
}

QJsonObject IdNomRef::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
