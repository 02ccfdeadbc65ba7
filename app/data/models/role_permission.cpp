/*
 * Reads and writes a role-permission row, with both JSON functions passing through the variant
 * map. The snake_case keys are therefore spelled out in fromMap and toMap alone, and a new field
 * has to be added to both or it is lost on one of the two ways.
 */
#include "app/data/models/role_permission.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

RolePermission RolePermission::fromMap(const QVariantMap &map)
{
    RolePermission r;
    r.id = integer(at(map, QStringLiteral("id")));
    r.roleId = integer(at(map, QStringLiteral("role_id")));
    r.permission = text(at(map, QStringLiteral("permission")));
    r.permissionId = integer(at(map, QStringLiteral("permission_id")));
    r.createdAt = date(at(map, QStringLiteral("created_at")));
    r.updatedAt = date(at(map, QStringLiteral("updated_at")));
    return r;
}

RolePermission RolePermission::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap RolePermission::toMap() const
{
    // All six keys are put in the map whatever the fields hold, so a reader of the map finds the
    // same set of keys for every row.
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("role_id"), orNull(roleId)},
            {QStringLiteral("permission"), orNull(permission)},
            {QStringLiteral("permission_id"), orNull(permissionId)},
            {QStringLiteral("created_at"), isoOrNull(createdAt)},
            {QStringLiteral("updated_at"), isoOrNull(updatedAt)}};
}

QJsonObject RolePermission::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
