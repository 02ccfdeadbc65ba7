/*
 * Maps a petty-cash entry to and from its transport form and works out the label that tells where
 * its money came from. Dates stay the text that was received, so toMap() hands them back without
 * reformatting. The account id and the nested account are read independently; either may be there
 * without the other, and sourceLabel() copes with each case.
 */
#include "app/data/models/petite_caise_api_model.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;
using namespace app::petite_caise;

PetiteCaiseApiModel PetiteCaiseApiModel::fromMap(const QVariantMap &map)
{
    // The record is built in a local, so a FormatError from one of the strict readers leaves the
    // caller with no half-filled entry.
    PetiteCaiseApiModel p;
    p.id = integer(at(map, QStringLiteral("id")));
    p.compteJournalierId = integer(at(map, QStringLiteral("compte_journalier_id")));
    p.uuid = plainText(at(map, QStringLiteral("uuid")), "uuid");
    p.date = plainText(at(map, QStringLiteral("date")), "date");
    p.createdAt = plainText(at(map, QStringLiteral("created_at")), "created_at");
    p.updatedAt = plainText(at(map, QStringLiteral("updated_at")), "updated_at");
    p.montant = amountStrict(at(map, QStringLiteral("montant")), "montant");
    p.deduireFraisInscription = flagOneOrText(at(map, QStringLiteral("deduire_frais_inscription")));
    p.isDeleted = flagOne(at(map, QStringLiteral("is_deleted")));
    p.annee = nestedRecord<AnneeInfo>(map, "annee");
    p.utilisateur = nestedRecord<UtilisateurInfo>(map, "utilisateur");
    p.compteJournalier = nestedRecord<CompteJournalierPetiteCaiseInfo>(map, "compte_journalier");
    p.sourceFinancement = text(at(map, QStringLiteral("source_financement")));
    return p;
}

PetiteCaiseApiModel PetiteCaiseApiModel::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap PetiteCaiseApiModel::toMap() const
{
    return {
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("uuid"), orNull(uuid)},
        {QStringLiteral("date"), orNull(date)},
        {QStringLiteral("montant"), montant},
        {QStringLiteral("deduire_frais_inscription"), deduireFraisInscription},
        {QStringLiteral("is_deleted"), isDeleted},
        {QStringLiteral("created_at"), orNull(createdAt)},
        {QStringLiteral("updated_at"), orNull(updatedAt)},
        {QStringLiteral("annee"), mapOrNull(annee)},
        {QStringLiteral("utilisateur"), mapOrNull(utilisateur)},
        {QStringLiteral("compte_journalier_id"), orNull(compteJournalierId)},
        {QStringLiteral("compte_journalier"), mapOrNull(compteJournalier)},
        {QStringLiteral("source_financement"), orNull(sourceFinancement)},
    };
}

QJsonObject PetiteCaiseApiModel::toJson() const
{
    return toJsonObject(toMap());
}

QString PetiteCaiseApiModel::sourceLabel() const
{
    // Trimming first makes a source of blanks count as no source at all.
    const QString source = sourceFinancement.value_or(QString()).trimmed();
    // The source text wins outright only when no account id is set. With an id, the account's
    // label is tried first and the text is the second choice.
    if (!source.isEmpty() && !compteJournalierId)
        return source;
    if (compteJournalier) {
        const QString label = compteJournalier->displayLabel();
        if (!label.isEmpty())
            return label;
    }
    if (!source.isEmpty())
        return source;
    // Last resort: account id 7 with neither label nor source text gives "#7", and without an id
    // the label is empty.
    return compteJournalierId ? QLatin1Char('#') + QString::number(*compteJournalierId) : QString();
}

} // namespace app
