/*
 * Reads the result of a fee computation, from JSON through fromMap, with fee() handling the two
 * nested fees. Strictness differs by part: a fee or an instalment of the wrong kind throws and
 * abandons the record, while a supplies block that is not an object is passed over and its fields
 * keep their defaults.
 */
#include "app/data/models/frais_data.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;

namespace {

std::optional<FraisDetail> fee(const QVariantMap &map, const char *key)
{
    if (const auto obj = objectOrFail(at(map, QString::fromUtf8(key)), key))
        return FraisDetail::fromMap(*obj);
    return std::nullopt;
}

} // namespace

FraisData FraisData::fromMap(const QVariantMap &map)
{
    FraisData f;
    f.fraisInscription = fee(map, "frais_inscription");
    f.fraisScolarite = fee(map, "frais_scolarite");
    f.totalNet = decimal(at(map, QStringLiteral("total_net")));
    f.avancePayer = decimal(at(map, QStringLiteral("avance_payer")));
    f.annee = text(at(map, QStringLiteral("annee")));
    const QVariant tranches = at(map, QStringLiteral("nombre_tranches"));
    f.nombreTranches = isNone(tranches) ? std::optional<qint64>(3) : integer(tranches);
    // A non-object element throws instead of being dropped, since dropping it would shift the
    // later ones and break the link between position and instalment number. An empty list is
    // stored as an empty plan, distinct from none.
    if (const auto plan = objectsOrFail(at(map, QStringLiteral("montants_tranches")), "montants_tranches")) {
        QList<MontantTranche> out;
        for (const QVariantMap &tranche : *plan)
            out.append(MontantTranche::fromMap(tranche));
        f.montantsTranches = out;
    }
    f.moisScolarite = integer(at(map, QStringLiteral("mois_scolarite")));
    if (const auto supplies = object(at(map, QStringLiteral("frais_fourniture")))) {
        f.fraisFournitureEnabled = flagOneOrText(at(*supplies, QStringLiteral("enabled")));
        f.fraisFournitureMontant = average(at(*supplies, QStringLiteral("montant")));
        f.fraisFournitureItems = nestedList<FraisFournitureOption>(*supplies, "items").value_or(QList<FraisFournitureOption>());
    }
    return f;
}

FraisData FraisData::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
