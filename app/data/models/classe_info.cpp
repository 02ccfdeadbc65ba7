/*
 * Converts the class reference of grade records to and from maps and JSON, refusing a name or
 * cycle of the wrong type.
 */
#include "app/data/models/classe_info.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

ClasseInfo ClasseInfo::fromMap(const QVariantMap &map)
{
    ClasseInfo c;
    c.id = integer(at(map, QStringLiteral("id")));
    // The exception is not caught here, so it also leaves fromJson; callers of either must be
    // ready for it.
    c.nom = plainText(at(map, QStringLiteral("nom")), "nom");
    c.cycle = plainText(at(map, QStringLiteral("cycle")), "cycle");
    return c;
}

ClasseInfo ClasseInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap ClasseInfo::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("nom"), orNull(nom)},
            {QStringLiteral("cycle"), orNull(cycle)}};
}

QJsonObject ClasseInfo::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
