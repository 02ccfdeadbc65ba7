/*
 * Reads one fee and its discounts with two different rules. The amounts go through cleanedAmount
 * and the discounts through parseIntRemise, which removes spaces but no other characters: "50 000"
 * is 50000 under both, whereas "50 000 GNF" is 50000 as an amount and none as a discount.
 */
#include "app/data/models/frais_detail.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;

std::optional<qint64> FraisDetail::parseIntRemise(const QVariant &value)
{
    return wholeFrancsUnspaced(value);
}

FraisDetail FraisDetail::fromMap(const QVariantMap &map)
{
    FraisDetail f;
    f.montant = cleanedAmount(at(map, QStringLiteral("montant")));
    f.montantNet = cleanedAmount(at(map, QStringLiteral("montant_net")));
    f.remiseAnnuelle = parseIntRemise(at(map, QStringLiteral("remise_annuelle")));
    f.remiseFamille = parseIntRemise(at(map, QStringLiteral("remise_famille")));
    f.remiseNormaleDefaut = parseIntRemise(at(map, QStringLiteral("remise_normale_defaut")));
    f.remiseNormaleSaisie = parseIntRemise(at(map, QStringLiteral("remise_normale_saisie")));
    return f;
}

FraisDetail FraisDetail::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
