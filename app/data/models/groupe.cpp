/*
 * Reads, writes and copies a group. fromMap takes the establishment id from readInstance, which
 * accepts both flat and nested forms, and toMap writes it back under "instance_id" alone, with
 * none as null and dates as ISO text.
 */
#include "app/data/models/groupe.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

namespace {
std::optional<QString> readInstance(const QVariantMap &map)
{
    const QVariant v = firstOf(map, {"instance_id", "instanceId", "school_id"});
    // Trimming serves only the blank test: " 7 " is returned with its spaces, while "  " counts as
    // missing and leads to the id inside the "instance" object.
    if (!isNone(v) && !textForm(v).trimmed().isEmpty())
        return textForm(v);
    return text(nested(map, QStringLiteral("instance"), QStringLiteral("id")));
}
} // namespace

Groupe Groupe::fromMap(const QVariantMap &map)
{
    Groupe g;
    g.id = text(at(map, QStringLiteral("id")));
    g.nom = textOr(at(map, QStringLiteral("nom")));
    g.uuid = text(at(map, QStringLiteral("uuid")));
    g.instanceId = readInstance(map);
    g.createdAt = dateOrNowLogged(firstOf(map, {"created_at", "createdAt"}));
    g.updatedAt = dateOrNowLogged(firstOf(map, {"updated_at", "updatedAt"}));
    return g;
}

Groupe Groupe::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap Groupe::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("uuid"), orNull(uuid)},
            {QStringLiteral("instance_id"), orNull(instanceId)},
            {QStringLiteral("created_at"), createdAt.toIso()},
            {QStringLiteral("updated_at"), updatedAt.toIso()}};
}

QJsonObject Groupe::toJson() const
{
    return toJsonObject(toMap());
}

// The uuid, establishment and creation date come from the copied record. The name has no "keep"
// value: an empty one replaces the old name.
Groupe Groupe::copyWith(const std::optional<QString> &id_, const QString &nom_, const PreciseDateTime &updatedAt_) const
{
    Groupe g = *this;
    g.id = keepOr(id_, id);
    g.nom = nom_;
    g.updatedAt = updatedAt_;
    return g;
}

} // namespace app
