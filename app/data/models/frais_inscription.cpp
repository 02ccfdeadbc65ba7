/*
 * Exports and copies the older registration-fee record. toJson builds on toMap, so either call
 * prints the whole map to the debug output.
 */
#include "app/data/models/frais_inscription.h"

#include "app/utils/json_reader.h"

#include <QDebug>

namespace app {

QVariantMap FraisInscription::toMap() const
{
    const QVariantMap m{
        {QStringLiteral("montant"), montant},
        {QStringLiteral("ecoleId"), ecoleId},
        {QStringLiteral("anneeId"), anneeId},
        {QStringLiteral("isDeleted"), isDeleted},
        {QStringLiteral("createdAt"), createdAt.dateTime()},
        {QStringLiteral("updatedAt"), updatedAt.dateTime()},
    };
    qDebug().noquote() << QStringLiteral("Converting FraisInscription to JSON: ") << m;
    return m;
}

QJsonObject FraisInscription::toJson() const
{
    return json::toJsonObject(toMap());
}

// Starts from a full copy, so id, establishment, deletion flag and creation date stay the same. A
// none argument keeps the old value; the update time therefore does not move by itself and must be
// passed when the amount or year changes.
FraisInscription FraisInscription::copyWith(const std::optional<QString> &newAnneeId,
                                            const std::optional<PreciseDateTime> &newUpdatedAt,
                                            const std::optional<double> &newMontant) const
{
    FraisInscription f = *this;
    f.anneeId = newAnneeId.value_or(anneeId);
    f.updatedAt = newUpdatedAt.value_or(updatedAt);
    f.montant = newMontant.value_or(montant);
    return f;
}

} // namespace app
