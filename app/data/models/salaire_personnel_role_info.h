#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The role of a staff member in the salary list.
struct SalairePersonnelRoleInfo
{
    std::optional<QString> id;
    std::optional<QString> nom;

    static SalairePersonnelRoleInfo fromMap(const QVariantMap &map);
    static SalairePersonnelRoleInfo fromJson(const QJsonObject &json);

    bool operator==(const SalairePersonnelRoleInfo &) const = default;
};

} // namespace app
