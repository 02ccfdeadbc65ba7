#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A named stream of the establishment that splits the students of a class.
struct Groupe
{
    std::optional<QString> id;
    QString nom;
    std::optional<QString> uuid;
    std::optional<QString> instanceId;
    PreciseDateTime createdAt = PreciseDateTime::now();
    PreciseDateTime updatedAt = PreciseDateTime::now();

    // Never fails; an unreadable date is logged and becomes the current time.
    static Groupe fromMap(const QVariantMap &map);
    static Groupe fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // A none id keeps the old one; name and update time are replaced.
    Groupe copyWith(const std::optional<QString> &id, const QString &nom, const PreciseDateTime &updatedAt) const;
};

} // namespace app
