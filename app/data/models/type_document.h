#pragma once

#include "app/utils/precise_date_time.h"
#include "app/utils/row_shape.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A named kind of document of the establishment.
struct TypeDocument
{
    std::optional<QString> id;
    QString nom;
    std::optional<QString> description;
    std::optional<bool> isDeleted;
    std::optional<QString> instanceId;
    PreciseDateTime createdAt = PreciseDateTime::now();
    PreciseDateTime updatedAt = PreciseDateTime::now();

    static TypeDocument fromMap(const QVariantMap &map);
    static TypeDocument fromJson(const QJsonObject &json);
    // What a back-end row must hold before it is stored.
    static RowShape shape();
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // A none description keeps the old one.
    TypeDocument copyWith(const QString &nom, const PreciseDateTime &updatedAt,
                          const std::optional<QString> &description = std::nullopt) const;
};

} // namespace app
