/*
 * Converts a payment account between the struct, a variant map and JSON. JSON goes through the map
 * form in both directions, so fromMap and toMap hold the field rules for both.
 */
#include "app/data/models/api_externe_compte.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

ApiExterneCompte ApiExterneCompte::fromMap(const QVariantMap &map)
{
    ApiExterneCompte c;
    c.id = integer(at(map, QStringLiteral("id")));
    c.nom = textOr(at(map, QStringLiteral("nom")));
    c.type = text(at(map, QStringLiteral("type")));
    c.url = text(at(map, QStringLiteral("url")));
    // A pivot object decides alone: the top-level flag is not consulted even when the pivot has no
    // is_default. toMap writes the flag at the top level, where the else branch reads it back.
    if (const auto pivot = object(at(map, QStringLiteral("pivot"))))
        c.isDefault = flagOne(at(*pivot, QStringLiteral("is_default")));
    else
        c.isDefault = flagOne(at(map, QStringLiteral("is_default")));
    return c;
}

ApiExterneCompte ApiExterneCompte::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap ApiExterneCompte::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("type"), orNull(type)},
            {QStringLiteral("url"), orNull(url)},
            {QStringLiteral("is_default"), isDefault}};
}

QJsonObject ApiExterneCompte::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
