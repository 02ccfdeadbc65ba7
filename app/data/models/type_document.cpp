/*
 * Converts a kind of document between maps, JSON and the struct, describes its back-end row, and
 * makes edited copies. The JSON methods go through fromMap and toMap, so these two and shape are
 * the places to change when a column is added.
 */
#include "app/data/models/type_document.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

TypeDocument TypeDocument::fromMap(const QVariantMap &map)
{
    TypeDocument t;
    t.id = text(at(map, QStringLiteral("id")));
    t.nom = textOr(at(map, QStringLiteral("nom")));
    t.description = text(at(map, QStringLiteral("description")));
    t.isDeleted = flagOne(at(map, QStringLiteral("is_deleted")));
    t.instanceId = text(at(map, QStringLiteral("instance_id")));
    // Both dates fall back on the time of reading. A row without a change date therefore looks
    // freshly changed, and writing it back stores that time.
    t.createdAt = dateOrNow(at(map, QStringLiteral("created_at")));
    t.updatedAt = dateOrNow(at(map, QStringLiteral("updated_at")));
    return t;
}

TypeDocument TypeDocument::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

// The row kinds differ from the struct in one place: "instance_id" is an integer here and a text
// in the struct.
RowShape TypeDocument::shape()
{
    return RowShape()
        .text(QStringLiteral("nom"), true)
        .text(QStringLiteral("description"))
        .field(QStringLiteral("is_deleted"), RowShape::Kind::Flag)
        .integer(QStringLiteral("instance_id"))
        .field(QStringLiteral("created_at"), RowShape::Kind::Date)
        .field(QStringLiteral("updated_at"), RowShape::Kind::Date);
}

QVariantMap TypeDocument::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("description"), orNull(description)},
            {QStringLiteral("is_deleted"), orNull(isDeleted)},
            {QStringLiteral("instance_id"), orNull(instanceId)},
            {QStringLiteral("created_at"), createdAt.toIso()},
            {QStringLiteral("updated_at"), updatedAt.toIso()}};
}

QJsonObject TypeDocument::toJson() const
{
    return toJsonObject(toMap());
}

TypeDocument TypeDocument::copyWith(const QString &nom_, const PreciseDateTime &updatedAt_,
                                    const std::optional<QString> &description_) const
{
    // Starting from a full copy keeps the id, flag, establishment and creation date.
    TypeDocument t = *this;
    t.nom = nom_;
    t.updatedAt = updatedAt_;
    // The plain name is this object's own description, the one with the underscore is the new one;
    // keepOr gets both and falls back on the old.
    t.description = keepOr(description_, description);
    return t;
}

} // namespace app
