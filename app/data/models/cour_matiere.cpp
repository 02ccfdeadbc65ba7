/*
 * Converts the subject record nested in a timetable course; the JSON forms go through the map
 * forms.
 */
#include "app/data/models/cour_matiere.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

CourMatiere CourMatiere::fromMap(const QVariantMap &map)
{
    CourMatiere r;
    // The id has no absent state: the fallback 0 is stored, and toMap writes it out like a
    // received id.
    r.id = integerOr(at(map, QStringLiteral("id")), 0);
    r.nom = textOr(at(map, QStringLiteral("nom")));
    return r;
}

CourMatiere CourMatiere::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap CourMatiere::toMap() const
{
    return {{QStringLiteral("id"), qlonglong(id)}, {QStringLiteral("nom"), nom}};
}

QJsonObject CourMatiere::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
