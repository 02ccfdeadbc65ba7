/*
 * Carries a year's name to and from maps and JSON; a missing name stays an empty optional and is
 * written as null, not as empty text.
 */
#include "app/data/models/annee_name_info.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

AnneeNameInfo AnneeNameInfo::fromMap(const QVariantMap &map)
{
    return AnneeNameInfo{text(at(map, QStringLiteral("nom")))};
}

AnneeNameInfo AnneeNameInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap AnneeNameInfo::toMap() const
{
    return {{QStringLiteral("nom"), orNull(nom)}};
}

QJsonObject AnneeNameInfo::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
