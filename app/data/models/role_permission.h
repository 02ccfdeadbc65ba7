#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One permission key assigned to one role ("role_permission" rows).
struct RolePermission
{
    std::optional<qint64> id;
    std::optional<qint64> roleId;
    std::optional<QString> permission; // the permission key
    std::optional<qint64> permissionId;
    std::optional<PreciseDateTime> createdAt;
    std::optional<PreciseDateTime> updatedAt;

    static RolePermission fromMap(const QVariantMap &map);
    static RolePermission fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
