#pragma once

#include <QJsonObject>
#include <QVariantMap>

#include <optional>

namespace app::scolarite {

// Collection figures of one class in the tuition statistics.
struct ClasseStat
{
    std::optional<double> paid;
    std::optional<double> total;
    std::optional<double> collectionRate;

    static ClasseStat fromMap(const QVariantMap &map);
    static ClasseStat fromJson(const QJsonObject &json);

    bool operator==(const ClasseStat &) const = default;
};

} // namespace app::scolarite
