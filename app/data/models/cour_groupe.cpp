/*
 * Converts the group record nested in a timetable course; the JSON forms go through the map forms.
 */
#include "app/data/models/cour_groupe.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

CourGroupe CourGroupe::fromMap(const QVariantMap &map)
{
    CourGroupe r;
    // The id has no absent state: the fallback 0 is stored and toMap writes it out as 0.
    r.id = integerOr(at(map, QStringLiteral("id")), 0);
    r.nom = textOr(at(map, QStringLiteral("nom")));
    return r;
}

CourGroupe CourGroupe::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap CourGroupe::toMap() const
{
    return {{QStringLiteral("id"), qlonglong(id)}, {QStringLiteral("nom"), nom}};
}

QJsonObject CourGroupe::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
