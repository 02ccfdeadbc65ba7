#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A supplies fee ("Frais de fournitures") of a school year, with its active
// flag and the local synchronisation state of its row.
struct FraisFourniture
{
    std::optional<qint64> id;
    QString nom;
    double montant = 0;
    std::optional<qint64> instanceId;
    std::optional<qint64> anneeId;
    std::optional<QString> anneeLabel;
    bool isDeleted = false;
    bool statut = true; // active
    PreciseDateTime createdAt = PreciseDateTime::now();
    // Absent when the source had no readable date.
    std::optional<PreciseDateTime> updatedAt = PreciseDateTime::now();
    std::optional<QString> syncStatus; // "pending", "synced"...

    // Never fails on a malformed value.
    static FraisFourniture fromMap(const QVariantMap &map);
    static FraisFourniture fromJson(const QJsonObject &json);
    // The dates are not part of it.
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    struct Changes
    {
        std::optional<QString> nom;
        std::optional<double> montant;
        std::optional<bool> statut;
        std::optional<qint64> anneeId;
        std::optional<QString> anneeLabel;
        std::optional<PreciseDateTime> updatedAt;
    };
    FraisFourniture copyWith(const QString &syncStatus, const Changes &changes) const;

    bool isPendingSync() const { return syncStatus == QLatin1String("pending"); }
};

} // namespace app
