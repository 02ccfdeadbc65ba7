/*
 * Converts a journal movement between its map form and the typed record. The account and the user
 * are read and written by their own types, so their keys are not repeated here. JSON input and
 * output both pass through the map versions.
 */
#include "app/data/models/historique_journaux_comptable.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;

HistoriqueJournauxComptable HistoriqueJournauxComptable::fromMap(const QVariantMap &map)
{
    HistoriqueJournauxComptable h;
    h.id = integer(at(map, QStringLiteral("id")));
    h.compteJournalierId = integer(at(map, QStringLiteral("compte_journalier_id")));
    h.utilisateurId = integer(at(map, QStringLiteral("utilisateur_id")));
    h.uuid = text(at(map, QStringLiteral("uuid")));
    h.typeOperation = text(at(map, QStringLiteral("type_operation")));
    h.moyenPaiement = text(at(map, QStringLiteral("moyen_paiement")));
    h.createdAt = text(at(map, QStringLiteral("created_at")));
    // Amounts have no none state: a movement without a readable amount looks the same as one of 0
    // francs.
    h.montant = wholeFrancs(at(map, QStringLiteral("montant"))).value_or(0);
    h.compteJournalier = nestedRecord<HistoriqueCompteJournalier>(map, "compte_journalier");
    h.utilisateur = nestedRecord<HistoriqueUtilisateur>(map, "utilisateur");
    return h;
}

HistoriqueJournauxComptable HistoriqueJournauxComptable::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap HistoriqueJournauxComptable::toMap() const
{
    QVariantMap m{
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("uuid"), orNull(uuid)},
        {QStringLiteral("type_operation"), orNull(typeOperation)},
        {QStringLiteral("moyen_paiement"), orNull(moyenPaiement)},
        {QStringLiteral("montant"), qlonglong(montant)},
        {QStringLiteral("compte_journalier_id"), orNull(compteJournalierId)},
        {QStringLiteral("utilisateur_id"), orNull(utilisateurId)},
        {QStringLiteral("created_at"), orNull(createdAt)},
    };
    // The embedded records are added only when held, whereas an absent scalar such as the uuid
    // still gets its key.
    if (compteJournalier)
        m.insert(QStringLiteral("compte_journalier"), compteJournalier->toMap());
    if (utilisateur)
        m.insert(QStringLiteral("utilisateur"), utilisateur->toMap());
    return m;
}

QJsonObject HistoriqueJournauxComptable::toJson() const
{
    return toJsonObject(toMap());
}

bool HistoriqueJournauxComptable::isEntree() const
{
    // Case is ignored, so "ENTREE" counts as money in, but the accented "entrée" does not match. A
    // missing type gives false.
    return typeOperation && typeOperation->toLower() == QLatin1String("entree");
}

} // namespace app
