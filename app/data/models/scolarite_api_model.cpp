/*
 * Reads and writes a school-fee record with its pupil, class, group, payments and monthly lines,
 * and sums up those lines for display. JSON passes through the map functions in both directions.
 * The summary methods work on the optional mois list, asking each line whether it is paid, and
 * accept a record without that list.
 */
#include "app/data/models/scolarite_api_model.h"

#include "app/data/models/finance_json_rules.h"

#include <QStringList>
#include <QVariantList>

namespace app {

using namespace app::json;
using namespace app::scolarite;

ScolariteApiModel ScolariteApiModel::fromMap(const QVariantMap &map)
{
    ScolariteApiModel s;
    s.id = integerOrText(at(map, QStringLiteral("id")));
    s.typePaiement = plainText(at(map, QStringLiteral("type_paiement")), "type_paiement");
    s.modalitePaiement = plainText(at(map, QStringLiteral("modalite_paiement")), "modalite_paiement");
    s.modePaiement = plainText(at(map, QStringLiteral("mode_paiement")), "mode_paiement");
    s.reduction = decimalNoneAs(at(map, QStringLiteral("reduction")), 0.0);
    s.montantPayer = decimalNoneAs(at(map, QStringLiteral("montant_payer")), 0.0);
    s.montantTotal = decimalNoneAs(at(map, QStringLiteral("montant_total")), 0.0);
    s.montantRestant = decimalNoneAs(at(map, QStringLiteral("montant_restant")), 0.0);
    s.status = plainText(at(map, QStringLiteral("status")), "status");
    s.recu = plainText(at(map, QStringLiteral("recu")), "recu");
    s.recuPieceJointe = text(at(map, QStringLiteral("recu_piece_jointe")));
    s.canSendPaymentReminder = flagOne(at(map, QStringLiteral("can_send_payment_reminder")));
    s.createdAt = plainText(at(map, QStringLiteral("created_at")), "created_at");
    s.updatedAt = plainText(at(map, QStringLiteral("updated_at")), "updated_at");
    s.compteJournalierId = integerOrText(at(map, QStringLiteral("compte_journalier_id")));
    s.eleve = nestedRecord<ScolariteEleveInfo>(map, "eleve");
    s.classe = nestedRecord<ClasseInfo>(map, "classe");
    s.groupe = nestedRecord<GroupeInfo>(map, "groupe");
    // Both lists stay optional, so a list that was not given can be told from an empty one; the
    // methods on mois below check for this before looping.
    s.paiements = nestedList<PaiementInfo>(map, "paiements");
    s.mois = nestedList<MoisInfo>(map, "mois");
    return s;
}

ScolariteApiModel ScolariteApiModel::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

// canSendPaymentReminder is read by fromMap but not written here, so it does not survive a round
// trip.
QVariantMap ScolariteApiModel::toMap() const
{
    QVariantMap m{
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("type_paiement"), orNull(typePaiement)},
        {QStringLiteral("modalite_paiement"), orNull(modalitePaiement)},
        {QStringLiteral("reduction"), orNull(reduction)},
        {QStringLiteral("montant_payer"), orNull(montantPayer)},
        {QStringLiteral("montant_total"), orNull(montantTotal)},
        {QStringLiteral("montant_restant"), orNull(montantRestant)},
        {QStringLiteral("status"), orNull(status)},
        {QStringLiteral("recu"), orNull(recu)},
        {QStringLiteral("created_at"), orNull(createdAt)},
        {QStringLiteral("updated_at"), orNull(updatedAt)},
        {QStringLiteral("eleve"), mapOrNull(eleve)},
        {QStringLiteral("classe"), mapOrNull(classe)},
        {QStringLiteral("groupe"), mapOrNull(groupe)},
        {QStringLiteral("paiements"), mapListOrNull(paiements)},
        {QStringLiteral("mois"), mapListOrNull(mois)},
    };
    // These last three keys are left out when unset, whereas the keys above are always present.
    // Code reading the map must allow for both forms.
    if (modePaiement)
        m.insert(QStringLiteral("mode_paiement"), *modePaiement);
    if (recuPieceJointe)
        m.insert(QStringLiteral("recu_piece_jointe"), *recuPieceJointe);
    if (compteJournalierId)
        m.insert(QStringLiteral("compte_journalier_id"), qlonglong(*compteJournalierId));
    return m;
}

QJsonObject ScolariteApiModel::toJson() const
{
    return toJsonObject(toMap());
}

// Gives 0 both without a list and when no line is paid; hasEcheanceLines tells whether there are
// lines at all.
int ScolariteApiModel::echeancesPaidCount() const
{
    if (!mois)
        return 0;
    int paid = 0;
    for (const MoisInfo &line : *mois)
        if (line.isPaid())
            ++paid;
    return paid;
}

bool ScolariteApiModel::hasEcheanceLines() const
{
    return mois && !mois->isEmpty();
}

// Joins the names of the unpaid months in list order, for a short display. None does not prove
// that everything is paid: the list may be absent, or the unpaid lines may have no usable label.
std::optional<QString> ScolariteApiModel::echeancesUnpaidLabelsShort() const
{
    if (!mois)
        return std::nullopt;
    QStringList labels;
    for (const MoisInfo &line : *mois) {
        if (line.isPaid())
            continue;
        // Blank labels are dropped before the limit is applied, so they neither take one of the
        // places nor leave an empty gap between commas.
        const QString label = line.mois.value_or(QString()).trimmed();
        if (!label.isEmpty())
            labels << label;
    }
    if (labels.isEmpty())
        return std::nullopt;
    constexpr int shown = 4;
    // Four labels are shown in full. With five, such as Octobre, Novembre, Décembre, Janvier and
    // Février, the result is "Octobre, Novembre, Décembre, Janvier…", the ellipsis standing for
    // the rest.
    if (labels.size() > shown)
        return labels.mid(0, shown).join(QStringLiteral(", ")) + QChar(0x2026);
    return labels.join(QStringLiteral(", "));
}

} // namespace app
