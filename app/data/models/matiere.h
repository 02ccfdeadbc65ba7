#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A subject of the establishment with its default coefficients.
struct Matiere
{
    std::optional<QString> id;
    QString uuid;
    QString nom;
    std::optional<qint64> coefficient;
    std::optional<qint64> coefficientSe;
    std::optional<qint64> coefficientSs;
    std::optional<qint64> coefficientSm;
    std::optional<qint64> coefficient2;
    std::optional<qint64> instanceId;
    PreciseDateTime createdAt = PreciseDateTime::now();
    PreciseDateTime updatedAt = PreciseDateTime::now();

    // Never fails.
    static Matiere fromMap(const QVariantMap &map);
    static Matiere fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // A none id keeps the old one; name and update time are replaced.
    Matiere copyWith(const std::optional<QString> &id, const QString &nom, const PreciseDateTime &updatedAt) const;
};

} // namespace app
