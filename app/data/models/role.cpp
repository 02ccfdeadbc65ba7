/*
 * Converts roles between variant maps, JSON and typed fields, and makes changed copies. JSON
 * passes through the variant map in both directions, so key names and fallbacks are settled in
 * fromMap() and toMap().
 */
#include "app/data/models/role.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

Role Role::fromMap(const QVariantMap &map)
{
    Role r;
    r.id = integerOrText(at(map, QStringLiteral("id")));
    r.uuid = text(at(map, QStringLiteral("uuid")));
    r.nom = textOr(at(map, QStringLiteral("nom")));
    r.isAdmin = flagOne(at(map, QStringLiteral("isAdmin")));
    r.fondateur = integerOrText(at(map, QStringLiteral("fondateur")));
    r.instanceId = integerOrText(at(map, QStringLiteral("instance_id")));
    // Two spellings are accepted on reading; toMap() writes only instance_nom.
    r.instanceNom = text(firstOf(map, {"instance_nom", "instanceNom"}));
    r.createdAt = date(at(map, QStringLiteral("created_at")));
    r.updatedAt = date(at(map, QStringLiteral("updated_at")));
    return r;
}

Role Role::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap Role::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("uuid"), orNull(uuid)},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("isAdmin"), isAdmin},
            {QStringLiteral("fondateur"), orNull(fondateur)},
            {QStringLiteral("instance_id"), orNull(instanceId)},
            {QStringLiteral("instance_nom"), orNull(instanceNom)},
            {QStringLiteral("created_at"), isoOrNull(createdAt)},
            {QStringLiteral("updated_at"), isoOrNull(updatedAt)}};
}

QJsonObject Role::toJson() const
{
    return toJsonObject(toMap());
}

Role Role::copyWith(const Changes &c) const
{
    // Admin flag, founder reference, establishment name and creation date have no entry in the
    // changes and come over from this copy.
    Role r = *this;
    r.id = keepOr(c.id, id);
    r.uuid = keepOr(c.uuid, uuid);
    // The name is a plain string, not an optional like its neighbours, so it is replaced only when
    // one is given.
    if (c.nom)
        r.nom = *c.nom;
    r.instanceId = keepOr(c.instanceId, instanceId);
    // Not renewed automatically: a change that holds just a new name keeps the old date.
    r.updatedAt = keepOr(c.updatedAt, updatedAt);
    return r;
}

} // namespace app
