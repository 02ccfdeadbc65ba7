/*
 * Converts the class of a tuition fee setting to and from JSON, by way of variant maps.
 */
#include "app/data/models/frais_scolarite_classe_info.h"

#include "app/data/models/finance_json_rules.h"

namespace app::frais_scolarite {

using namespace app::json;

ClasseInfo ClasseInfo::fromMap(const QVariantMap &map)
{
    ClasseInfo c;
    // The id has no fallback, so an absent one throws, whereas an absent name becomes empty and an
    // absent cycle stays none and is written back as null.
    c.id = integerOrFail(at(map, QStringLiteral("id")), "id");
    c.nom = plainTextOr(at(map, QStringLiteral("nom")), QString(), "nom");
    c.cycle = text(at(map, QStringLiteral("cycle")));
    return c;
}

ClasseInfo ClasseInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap ClasseInfo::toMap() const
{
    return {
        {QStringLiteral("id"), qlonglong(id)},
        {QStringLiteral("nom"), nom},
        {QStringLiteral("cycle"), orNull(cycle)},
    };
}

QJsonObject ClasseInfo::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app::frais_scolarite
