/*
 * Reads salary advances and answers which workflow actions each one allows. The answers are
 * computed from statut on each call, with montantRestant added for repayment, so they follow a
 * change of state at once. Nothing here moves an advance from one state to another.
 */
#include "app/data/models/avance_salaire_item.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;

AvanceSalaireItem AvanceSalaireItem::fromMap(const QVariantMap &map)
{
    AvanceSalaireItem a;
    a.id = integerOr(at(map, QStringLiteral("id")), 0);
    // Amounts stay text as received; canRembourser() turns the remaining one into a number only
    // when asked.
    a.montant = textOr(at(map, QStringLiteral("montant")), QStringLiteral("0"));
    a.montantRestant = textOr(at(map, QStringLiteral("montant_restant")), QStringLiteral("0"));
    a.statut = textOr(at(map, QStringLiteral("statut")), QStringLiteral("brouillon"));
    a.pourcentageSalaire = text(at(map, QStringLiteral("pourcentage_salaire")));
    a.salaireNetRef = text(at(map, QStringLiteral("salaire_net_ref")));
    a.datePret = text(at(map, QStringLiteral("date_pret")));
    a.description = text(at(map, QStringLiteral("description")));
    a.motifRefus = text(at(map, QStringLiteral("motif_refus")));
    a.moyenDecaissement = text(at(map, QStringLiteral("moyen_decaissement")));
    a.dateDecaissement = text(at(map, QStringLiteral("date_decaissement")));
    a.utilisateur = AvanceSalaireUserRef::fromVariant(at(map, QStringLiteral("utilisateur")));
    return a;
}

AvanceSalaireItem AvanceSalaireItem::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

bool AvanceSalaireItem::isEditable() const
{
    // The accented state needs QStringLiteral: QLatin1String would take the UTF-8 bytes of "é" as
    // two characters and the comparison would not match.
    return statut == QLatin1String("brouillon") || statut == QStringLiteral("refusé");
}

bool AvanceSalaireItem::canSubmit() const
{
    return statut == QLatin1String("brouillon");
}

bool AvanceSalaireItem::canValidate() const
{
    return statut == QLatin1String("soumis");
}

bool AvanceSalaireItem::canDecaisser() const
{
    return statut == QStringLiteral("validé");
}

bool AvanceSalaireItem::canRembourser() const
{
    // A remaining amount that yields no number counts as 0, so no repayment is offered for it.
    return statut == QLatin1String("en_cours_remboursement") && amountInText(montantRestant).value_or(0.0) > 0;
}

} // namespace app
