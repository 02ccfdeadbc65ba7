/*
 * Converts one tuition payment between JSON and its fields, with the object forms passing through
 * the map forms. Most text keys are read strictly and throw on another kind, while the id, the
 * amount and the attachment tolerate bad values.
 */
#include "app/data/models/scolarite_paiement_info.h"

#include "app/utils/json_reader.h"

namespace app::scolarite {

using namespace app::json;

PaiementInfo PaiementInfo::fromMap(const QVariantMap &map)
{
    PaiementInfo p;
    p.id = integerOrText(at(map, QStringLiteral("id")));
    p.montant = decimalNoneAs(at(map, QStringLiteral("montant")), 0.0);
    p.modalite = plainText(at(map, QStringLiteral("modalite")), "modalite");
    p.recu = plainText(at(map, QStringLiteral("recu")), "recu");
    p.recuPieceJointe = text(at(map, QStringLiteral("recu_piece_jointe")));
    // Both dates stay as the text received and are not parsed, so toMap() writes them back
    // unchanged.
    p.datePaiement = plainText(at(map, QStringLiteral("date_paiement")), "date_paiement");
    p.createdAt = plainText(at(map, QStringLiteral("created_at")), "created_at");
    return p;
}

PaiementInfo PaiementInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap PaiementInfo::toMap() const
{
    QVariantMap m{
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("montant"), orNull(montant)},
        {QStringLiteral("modalite"), orNull(modalite)},
        {QStringLiteral("recu"), orNull(recu)},
        {QStringLiteral("date_paiement"), orNull(datePaiement)},
        {QStringLiteral("created_at"), orNull(createdAt)},
    };
    // The attachment key is left out when there is none, unlike the other keys, which are then
    // written as null.
    if (recuPieceJointe)
        m.insert(QStringLiteral("recu_piece_jointe"), *recuPieceJointe);
    return m;
}

QJsonObject PaiementInfo::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app::scolarite
