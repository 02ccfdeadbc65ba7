/*
 * Converts registration-fee payments between maps or JSON and typed fields. The map functions do
 * the work and the JSON ones wrap them. Output uses the keys that input reads, so cached JSON can
 * be read by the same code as the back end's answer. The nested records are converted by their own
 * types.
 */
#include "app/data/models/paiement_inscription_api_model.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;
using namespace app::paiement_inscription;

PaiementInscriptionApiModel PaiementInscriptionApiModel::fromMap(const QVariantMap &map)
{
    PaiementInscriptionApiModel p;
    p.id = integerOrText(at(map, QStringLiteral("id")));
    p.montant = decimalNoneAs(at(map, QStringLiteral("montant")), 0.0);
    p.mode = text(at(map, QStringLiteral("mode")));
    // "moyen_paiement" is consulted only when "mode" gives nothing; if both are present, "mode"
    // wins.
    if (!p.mode)
        p.mode = text(at(map, QStringLiteral("moyen_paiement")));
    // No FormatError is caught in this function, so one text key of the wrong kind rejects the
    // whole payment and not just its field.
    p.typePaiement = plainText(at(map, QStringLiteral("type_paiement")), "type_paiement");
    p.recuGenere = plainText(at(map, QStringLiteral("recu_genere")), "recu_genere");
    p.numeroRecu = text(at(map, QStringLiteral("numero_recu")));
    p.datePaiement = plainText(at(map, QStringLiteral("date_paiement")), "date_paiement");
    p.createdAt = plainText(at(map, QStringLiteral("created_at")), "created_at");
    p.updatedAt = plainText(at(map, QStringLiteral("updated_at")), "updated_at");
    p.eleve = nestedRecord<FraisInscriptionEleveInfo>(map, "eleve");
    // ClasseInfo, GroupeInfo and AnneeInfo resolve through the using directive to the
    // paiement_inscription types. Including the headers of the same-named types in namespace app
    // would make these names ambiguous.
    p.classe = nestedRecord<ClasseInfo>(map, "classe");
    p.groupe = nestedRecord<GroupeInfo>(map, "groupe");
    p.inscription = nestedRecord<InscriptionInfo>(map, "inscription");
    p.annee = nestedRecord<AnneeInfo>(map, "annee");
    p.compteJournalierId = integerOrText(at(map, QStringLiteral("compte_journalier_id")));
    p.compteJournalier = nestedRecord<CompteJournalierInfo>(map, "compte_journalier");
    return p;
}

PaiementInscriptionApiModel PaiementInscriptionApiModel::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

// The one payment means is written under both keys that fromMap accepts, so a record read from
// "moyen_paiement" alone comes back with "mode" as well. Keep this list in step with fromMap when
// adding a field.
QVariantMap PaiementInscriptionApiModel::toMap() const
{
    return {
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("montant"), orNull(montant)},
        {QStringLiteral("mode"), orNull(mode)},
        {QStringLiteral("moyen_paiement"), orNull(mode)},
        {QStringLiteral("type_paiement"), orNull(typePaiement)},
        {QStringLiteral("recu_genere"), orNull(recuGenere)},
        {QStringLiteral("numero_recu"), orNull(numeroRecu)},
        {QStringLiteral("date_paiement"), orNull(datePaiement)},
        {QStringLiteral("created_at"), orNull(createdAt)},
        {QStringLiteral("updated_at"), orNull(updatedAt)},
        {QStringLiteral("eleve"), mapOrNull(eleve)},
        {QStringLiteral("classe"), mapOrNull(classe)},
        {QStringLiteral("groupe"), mapOrNull(groupe)},
        {QStringLiteral("inscription"), mapOrNull(inscription)},
        {QStringLiteral("annee"), mapOrNull(annee)},
        {QStringLiteral("compte_journalier_id"), orNull(compteJournalierId)},
        {QStringLiteral("compte_journalier"), mapOrNull(compteJournalier)},
    };
}

QJsonObject PaiementInscriptionApiModel::toJson() const
{
    return toJsonObject(toMap());
}

bool PaiementInscriptionApiModel::hasReceipt() const
{
    return recuGenere && !recuGenere->isEmpty();
}

} // namespace app
