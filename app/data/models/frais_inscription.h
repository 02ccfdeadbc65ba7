#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The record of the older registration-fee page: one amount per
// establishment and school year.
struct FraisInscription
{
    FraisInscription(const QString &anneeId, const QString &ecoleId, double montant)
        : montant(montant), ecoleId(ecoleId), anneeId(anneeId)
    {
    }

    std::optional<QString> id;
    double montant = 0;
    QString ecoleId;
    QString anneeId; // empty when no year was chosen
    bool isDeleted = false;
    PreciseDateTime createdAt = PreciseDateTime::now();
    PreciseDateTime updatedAt = PreciseDateTime::now();

    // The map shown on the console: the dates as date-time values, no id.
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    FraisInscription copyWith(const std::optional<QString> &anneeId,
                              const std::optional<PreciseDateTime> &updatedAt,
                              const std::optional<double> &montant) const;
};

} // namespace app
