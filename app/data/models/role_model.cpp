/*
 * Reads a role with strict checks and writes it back under the same four keys. Unlike Role, it
 * rejects a map without a name by throwing.
 */
#include "app/data/models/role_model.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

RoleModel RoleModel::fromMap(const QVariantMap &map)
{
    RoleModel r;
    r.id = mustBeInteger(at(map, QStringLiteral("id")), "id");
    const auto name = plainText(at(map, QStringLiteral("name")), "name");
    // The reader returns an optional, so absence has to be turned into an error before the value
    // is dereferenced below.
    if (!name)
        throw FormatError(QStringLiteral("\"name\" manquant"));
    r.name = *name;
    r.description = plainTextOr(at(map, QStringLiteral("description")), QString(), "description");
    // The false passed here is the fallback for a missing flag.
    r.isDeleted = mustBeBool(at(map, QStringLiteral("isDeleted")), false, "isDeleted");
    return r;
}

RoleModel RoleModel::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap RoleModel::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)},
            {QStringLiteral("name"), name},
            {QStringLiteral("description"), description},
            {QStringLiteral("isDeleted"), isDeleted}};
}

QJsonObject RoleModel::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
