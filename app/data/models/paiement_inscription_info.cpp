/*
 * Converts an enrolment record between its struct, map and JSON forms; both JSON methods go
 * through the map ones, so a key is added or renamed in fromMap and toMap alone.
 */
#include "app/data/models/paiement_inscription_info.h"

#include "app/data/models/finance_json_rules.h"

namespace app::paiement_inscription {

using namespace app::json;

InscriptionInfo InscriptionInfo::fromMap(const QVariantMap &map)
{
    InscriptionInfo i;
    i.id = integerOrText(at(map, QStringLiteral("id")));
    i.classe = nestedRecord<ClasseInfo>(map, "classe");
    i.groupe = nestedRecord<GroupeInfo>(map, "groupe");
    return i;
}

InscriptionInfo InscriptionInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap InscriptionInfo::toMap() const
{
    // The three keys are present whatever the fields hold, and are the ones fromMap reads.
    return {
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("classe"), mapOrNull(classe)},
        {QStringLiteral("groupe"), mapOrNull(groupe)},
    };
}

QJsonObject InscriptionInfo::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app::paiement_inscription
