#pragma once

#include <QJsonObject>
#include <QVariantMap>

#include <optional>

namespace app {

// The establishment's enrolment settings that the enrolment form loads.
struct InstanceData
{
    std::optional<qint64> moisScolarite;
    std::optional<qint64> avanceScolarite;
    qint64 remiseFamilleNbEnfants = 2; // 2 to 99
    bool isFraisFourniture = false;
    double fraisFournitureMontant = 0;

    static InstanceData fromMap(const QVariantMap &map);
    static InstanceData fromJson(const QJsonObject &json);
};

} // namespace app
