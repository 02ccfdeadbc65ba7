/*
 * Converts a school year's label from and to maps and JSON. This AnneeInfo is a separate type from
 * the one the mark records use.
 */
#include "app/data/models/paiement_inscription_annee_info.h"

#include "app/utils/json_reader.h"

namespace app::paiement_inscription {

using namespace app::json;

AnneeInfo AnneeInfo::fromMap(const QVariantMap &map)
{
    return {text(at(map, QStringLiteral("nom")))};
}

AnneeInfo AnneeInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap AnneeInfo::toMap() const
{
    return {{QStringLiteral("nom"), orNull(nom)}};
}

QJsonObject AnneeInfo::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app::paiement_inscription
