#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A type of staff bonus, reduced to its name.
struct TypePrime
{
    std::optional<QString> id;
    QString nom;
    bool isDeleted = false;
    std::optional<QString> instanceId;
    PreciseDateTime createdAt = PreciseDateTime::now();
    // A new type is changed now; a read one stays absent when the source had
    // no readable date.
    std::optional<PreciseDateTime> updatedAt = PreciseDateTime::now();

    static TypePrime fromMap(const QVariantMap &map);
    static TypePrime fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // A local edit: new name and time of change.
    TypePrime copyWith(const QString &nom, const PreciseDateTime &updatedAt) const;
};

} // namespace app
