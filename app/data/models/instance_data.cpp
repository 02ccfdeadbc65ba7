/*
 * Reads the enrolment settings from a map or a JSON object, without a writing side.
 */
#include "app/data/models/instance_data.h"

#include "app/utils/json_reader.h"

#include <algorithm>

namespace app {

using namespace app::json;

InstanceData InstanceData::fromMap(const QVariantMap &map)
{
    InstanceData d;
    d.moisScolarite = integer(at(map, QStringLiteral("mois_scolarite")));
    d.avanceScolarite = integer(at(map, QStringLiteral("avance_scolarite")));
    // The default of 2 applies first, then the clamp: a sent 1 becomes 2, 150 becomes 99 and 5
    // stays 5.
    d.remiseFamilleNbEnfants = std::clamp<qint64>(integerOr(at(map, QStringLiteral("remise_famille_nb_enfants")), 2), 2, 99);
    d.isFraisFourniture = flagOneOrText(at(map, QStringLiteral("is_frais_fourniture")));
    d.fraisFournitureMontant = average(at(map, QStringLiteral("frais_fourniture_montant")));
    return d;
}

InstanceData InstanceData::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
