/*
 * Converts a staff bonus type between maps, JSON and the struct, and makes renamed copies. The
 * JSON methods rely on the map ones, which use the same keys in both directions.
 */
#include "app/data/models/type_prime.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

TypePrime TypePrime::fromMap(const QVariantMap &map)
{
    TypePrime t;
    t.id = text(at(map, QStringLiteral("id")));
    t.nom = textOr(at(map, QStringLiteral("nom")));
    t.isDeleted = flagOne(at(map, QStringLiteral("is_deleted")));
    t.instanceId = text(at(map, QStringLiteral("instance_id")));
    t.createdAt = dateOrNow(at(map, QStringLiteral("created_at")));
    // Stays absent without a readable date, and toMap then writes null, so an unknown change time
    // is not mistaken for a recent one.
    t.updatedAt = date(at(map, QStringLiteral("updated_at")));
    return t;
}

TypePrime TypePrime::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap TypePrime::toMap() const
{
    return {
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("nom"), nom},
        {QStringLiteral("is_deleted"), isDeleted},
        {QStringLiteral("instance_id"), orNull(instanceId)},
        {QStringLiteral("created_at"), createdAt.toIso()},
        {QStringLiteral("updated_at"), isoOrNull(updatedAt)},
    };
}

QJsonObject TypePrime::toJson() const
{
    return toJsonObject(toMap());
}

TypePrime TypePrime::copyWith(const QString &newNom, const PreciseDateTime &changedAt) const
{
    // The copy keeps id and creation date; the caller supplies the time of change, as none is
    // taken from the clock here.
    TypePrime t = *this;
    t.nom = newNom;
    t.updatedAt = changedAt;
    return t;
}

} // namespace app
