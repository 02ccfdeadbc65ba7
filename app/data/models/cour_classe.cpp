/*
 * Converts the class record nested in a timetable course; the JSON forms go through the map forms.
 */
#include "app/data/models/cour_classe.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

CourClasse CourClasse::fromMap(const QVariantMap &map)
{
    CourClasse c;
    // The id falls back to 0, whereas cycle can stay absent and toMap then passes it through
    // orNull.
    c.id = integerOr(at(map, QStringLiteral("id")), 0);
    c.nom = textOr(at(map, QStringLiteral("nom")));
    c.cycle = text(at(map, QStringLiteral("cycle")));
    return c;
}

CourClasse CourClasse::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap CourClasse::toMap() const
{
    return {{QStringLiteral("id"), qlonglong(id)}, {QStringLiteral("nom"), nom}, {QStringLiteral("cycle"), orNull(cycle)}};
}

QJsonObject CourClasse::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
