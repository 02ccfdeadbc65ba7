#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace app {

// One school year of an establishment, with the months on which tuition is
// charged and how tuition is split.
struct Annee
{
    std::optional<QString> id;
    QString anneePrecedente; // "2023" of 2023-2024
    QString anneeEnCours;    // "2024" of 2023-2024
    QString description;
    std::optional<QString> schoolId;
    bool isCurrent = false;
    bool isDeleted = false;
    PreciseDateTime createdAt = PreciseDateTime::now();
    PreciseDateTime updatedAt = PreciseDateTime::now();
    QStringList selectedMonths;
    QString modalitePaiement = QStringLiteral("mois"); // "mois" or "tranche"
    qint64 nombreTranches = 3;
    QList<double> pourcentagesTranches;

    // Throws json::FormatError when a value has the wrong kind (a numeric
    // "id", a month that is not text, ...). Dates never fail: an unreadable
    // one is logged and becomes the current time.
    static Annee fromMap(const QVariantMap &map);
    static Annee fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    Annee copyWith(const QString &anneeEnCours, const QString &modalitePaiement, qint64 nombreTranches,
                   const QList<double> &pourcentagesTranches, const QStringList &selectedMonths,
                   const PreciseDateTime &updatedAt) const;
};

} // namespace app
