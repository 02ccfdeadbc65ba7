#pragma once

#include "app/utils/precise_date_time.h"
#include "app/utils/row_shape.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A school class as the back end and the local tables know it. Its subjects
// travel apart, as MatiereClasse records.
struct Classe
{
    std::optional<QString> id;
    QString nom;
    std::optional<QString> cycle; // as the back end names it, e.g. "Primaire"
    std::optional<QString> uuid;
    std::optional<QString> instanceId;
    PreciseDateTime createdAt = PreciseDateTime::now();
    PreciseDateTime updatedAt = PreciseDateTime::now();

    // Never fails; an unreadable date is logged and becomes the current time.
    static Classe fromMap(const QVariantMap &map);
    static Classe fromJson(const QJsonObject &json);
    // What a back-end row must hold before it is stored.
    static RowShape shape();
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
