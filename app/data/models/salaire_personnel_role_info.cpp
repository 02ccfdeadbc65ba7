/*
 * Reads a staff member's role from a map; JSON takes the same path after conversion.
 */
#include "app/data/models/salaire_personnel_role_info.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

SalairePersonnelRoleInfo SalairePersonnelRoleInfo::fromMap(const QVariantMap &map)
{
    SalairePersonnelRoleInfo r;
    // Both fields are optional, so a role may lack its id or name.
    r.id = text(at(map, QStringLiteral("id")));
    r.nom = text(at(map, QStringLiteral("nom")));
    return r;
}

SalairePersonnelRoleInfo SalairePersonnelRoleInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
