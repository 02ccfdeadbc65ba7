/*
 * Reads a bank reference from a map, or from JSON by way of the same map reader.
 */
#include "app/data/models/salaire_personnel_banque_info.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

SalairePersonnelBanqueInfo SalairePersonnelBanqueInfo::fromMap(const QVariantMap &map)
{
    SalairePersonnelBanqueInfo r;
    // The fields are plain strings without a none state; SalairePersonnelMeta::fromMap drops a
    // bank whose id ends up empty.
    r.id = textOr(at(map, QStringLiteral("id")));
    r.codeBanque = textOr(at(map, QStringLiteral("code_banque")));
    r.nomBanque = textOr(at(map, QStringLiteral("nom_banque")));
    return r;
}

SalairePersonnelBanqueInfo SalairePersonnelBanqueInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
