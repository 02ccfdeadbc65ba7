#pragma once

#include "app/utils/precise_date_time.h"
#include "app/utils/row_shape.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A daily-account type (cash desk, bank, mobile money...), a reference list
// kept in its own local table.
struct TypeCompteJournalier
{
    std::optional<QString> id;
    std::optional<QString> uuid;
    QString nom;
    std::optional<QString> description;
    std::optional<bool> isDeleted;
    std::optional<QString> instanceId;
    PreciseDateTime createdAt = PreciseDateTime::now();
    // A new type is changed now; a read one keeps what the source said, and
    // stays absent when the source had no readable date.
    std::optional<PreciseDateTime> updatedAt = PreciseDateTime::now();

    static TypeCompteJournalier fromMap(const QVariantMap &map);
    static TypeCompteJournalier fromJson(const QJsonObject &json);
    // What a back-end row must hold before it is stored.
    static RowShape shape();
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // A local edit: the name always, the description when given, and the
    // time of change (now when none is given).
    TypeCompteJournalier copyWith(const QString &nom, const std::optional<QString> &description = std::nullopt,
                                  const std::optional<PreciseDateTime> &updatedAt = std::nullopt) const;
};

} // namespace app
