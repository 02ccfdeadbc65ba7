/*
 * Reads and writes the school year attached to an expense; the JSON forms go through the map
 * forms.
 */
#include "app/data/models/depense_annee_info.h"

#include "app/utils/json_reader.h"

namespace app::depense {

using namespace app::json;

AnneeInfo AnneeInfo::fromMap(const QVariantMap &map)
{
    // The braces fill the members by position, so their order must follow the declaration: id,
    // then nom.
    return {integer(at(map, QStringLiteral("id"))), plainText(at(map, QStringLiteral("nom")), "nom")};
}

AnneeInfo AnneeInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap AnneeInfo::toMap() const
{
    return {{QStringLiteral("id"), orNull(id)}, {QStringLiteral("nom"), orNull(nom)}};
}

QJsonObject AnneeInfo::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app::depense
