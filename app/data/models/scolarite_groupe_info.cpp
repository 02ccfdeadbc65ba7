/*
 * Converts the short group reference between JSON and its two fields, with the object forms
 * passing through the map forms.
 */
#include "app/data/models/scolarite_groupe_info.h"

#include "app/data/models/json_reader.h"

namespace app::scolarite {

using namespace app::json;

GroupeInfo GroupeInfo::fromMap(const QVariantMap &map)
{
    GroupeInfo r;
    r.id = integerOrText(at(map, QStringLiteral("id")));
    // Stricter than the id: a value of another kind, such as a number, throws json::FormatError.
    r.nom = plainText(at(map, QStringLiteral("nom")), "nom");
    return r;
}

GroupeInfo GroupeInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap GroupeInfo::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)}, {QStringLiteral("nom"), orNull(nom)}};
}

QJsonObject GroupeInfo::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app::scolarite
