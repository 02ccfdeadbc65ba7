#include "app/data/models/classe.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

Classe Classe::fromMap(const QVariantMap &map)
{
    Classe c;
    c.id = text(at(map, QStringLiteral("id")));
    c.nom = textOr(at(map, QStringLiteral("nom")));
    c.cycle = text(at(map, QStringLiteral("cycle")));
    c.uuid = text(at(map, QStringLiteral("uuid")));
    c.instanceId = text(at(map, QStringLiteral("instance_id")));
    c.createdAt = dateOrNowLogged(at(map, QStringLiteral("created_at")));
    c.updatedAt = dateOrNowLogged(at(map, QStringLiteral("updated_at")));
    return c;
}

Classe Classe::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap Classe::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("nom"), nom},
            {QStringLiteral("cycle"), orNull(cycle)},
            {QStringLiteral("uuid"), orNull(uuid)},
            {QStringLiteral("instance_id"), orNull(instanceId)},
            {QStringLiteral("created_at"), createdAt.toIso()},
            {QStringLiteral("updated_at"), updatedAt.toIso()}};
}

QJsonObject Classe::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
