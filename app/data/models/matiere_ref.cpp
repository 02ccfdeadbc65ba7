/*
 * Converts the embedded subject reference from and to a map; MatiereClasse uses the map versions
 * for its "matiere" entry.
 */
#include "app/data/models/matiere_ref.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

MatiereRef MatiereRef::fromMap(const QVariantMap &map)
{
    MatiereRef m;
    m.id = text(at(map, QStringLiteral("id")));
    // The name is a plain text with a fallback, while the id, code and description can be none and
    // so tell a missing value apart.
    m.nom = textOr(at(map, QStringLiteral("nom")));
    m.code = text(at(map, QStringLiteral("code")));
    m.description = text(at(map, QStringLiteral("description")));
    return m;
}

MatiereRef MatiereRef::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap MatiereRef::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("code"), orNull(code)},
            {QStringLiteral("description"), orNull(description)}};
}

QJsonObject MatiereRef::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
