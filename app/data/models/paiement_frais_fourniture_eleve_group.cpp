/*
 * Reads one student's identity, payments, payment count and total. The list is read before the
 * count because its size is the fallback for it. The total comes from its own key and is not
 * summed from the payments, and the displayed name follows the rule of the single payment.
 */
#include "app/data/models/paiement_frais_fourniture_eleve_group.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;

PaiementFraisFournitureEleveGroup PaiementFraisFournitureEleveGroup::fromMap(const QVariantMap &map)
{
    PaiementFraisFournitureEleveGroup g;
    g.eleveId = integer(at(map, QStringLiteral("eleve_id")));
    g.eleveNom = text(at(map, QStringLiteral("eleve_nom")));
    g.elevePrenom = text(at(map, QStringLiteral("eleve_prenom")));
    g.eleveMatricule = text(at(map, QStringLiteral("eleve_matricule")));
    g.inscriptionId = integer(at(map, QStringLiteral("inscription_id")));
    g.classeId = integer(at(map, QStringLiteral("classe_id")));
    g.classeNom = text(at(map, QStringLiteral("classe_nom")));
    // Elements that are not objects are dropped without an error, so the list can be shorter than
    // the one received.
    if (const auto items = listOrFail(at(map, QStringLiteral("paiements")), "paiements")) {
        for (const QVariant &item : *items)
            if (const auto payment = object(item))
                g.paiements.append(PaiementFraisFournitureApiModel::fromMap(*payment));
    }
    // A received count wins even when it differs from the list: 5 with three payments kept stays
    // 5, while no count gives 3.
    g.paymentsCount = integer(at(map, QStringLiteral("payments_count"))).value_or(g.paiements.size());
    g.totalAmount = unspacedAmountOr0(at(map, QStringLiteral("total_amount")));
    return g;
}

PaiementFraisFournitureEleveGroup PaiementFraisFournitureEleveGroup::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QString PaiementFraisFournitureEleveGroup::eleveFullName() const
{
    return PaiementFraisFournitureApiModel::fullName(elevePrenom, eleveNom);
}

} // namespace app
