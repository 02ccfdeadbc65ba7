/*
 * Reads and writes one petty-cash expense together with its optional school year and user. Reading
 * is strict on the text members and the amount, and a failure leaves fromMap as an exception. The
 * JSON forms go through the map forms, so fromJson can throw as well.
 */
#include "app/data/models/depense_api_model.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;
using namespace app::depense;

DepenseApiModel DepenseApiModel::fromMap(const QVariantMap &map)
{
    // The record is filled in a local, so a throw part way leaves the caller with no half-read
    // expense.
    DepenseApiModel d;
    d.id = integer(at(map, QStringLiteral("id")));
    d.uuid = plainText(at(map, QStringLiteral("uuid")), "uuid");
    d.date = plainText(at(map, QStringLiteral("date")), "date");
    d.description = plainText(at(map, QStringLiteral("description")), "description");
    d.justificatif = plainText(at(map, QStringLiteral("justificatif")), "justificatif");
    // Both timestamps stay text and are not parsed, so the defaulted comparison treats two
    // spellings of the same moment as different.
    d.createdAt = plainText(at(map, QStringLiteral("created_at")), "created_at");
    d.updatedAt = plainText(at(map, QStringLiteral("updated_at")), "updated_at");
    d.montant = amountStrict(at(map, QStringLiteral("montant")), "montant");
    d.isDeleted = flagOne(at(map, QStringLiteral("is_deleted")));
    // The nested readers are strict too: AnneeInfo::fromMap throws when "nom" is not text.
    d.annee = nestedRecord<AnneeInfo>(map, "annee");
    d.utilisateur = nestedRecord<UtilisateurInfo>(map, "utilisateur");
    return d;
}

DepenseApiModel DepenseApiModel::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap DepenseApiModel::toMap() const
{
    // The amount and the deletion flag have no absent state and are written directly, while the
    // other members go through orNull or mapOrNull.
    return {
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("uuid"), orNull(uuid)},
        {QStringLiteral("date"), orNull(date)},
        {QStringLiteral("montant"), montant},
        {QStringLiteral("description"), orNull(description)},
        {QStringLiteral("justificatif"), orNull(justificatif)},
        {QStringLiteral("is_deleted"), isDeleted},
        {QStringLiteral("created_at"), orNull(createdAt)},
        {QStringLiteral("updated_at"), orNull(updatedAt)},
        {QStringLiteral("annee"), mapOrNull(annee)},
        {QStringLiteral("utilisateur"), mapOrNull(utilisateur)},
    };
}

QJsonObject DepenseApiModel::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
