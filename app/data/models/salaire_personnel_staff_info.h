#pragma once

#include "app/data/models/salaire_personnel_role_info.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The staff member of a salary-list row.
struct SalairePersonnelStaffInfo
{
    QString id; // user id, as text
    std::optional<QString> code;
    QString nom;
    QString prenom;
    std::optional<QString> email;
    std::optional<QString> telephone;
    std::optional<QString> photo;
    std::optional<SalairePersonnelRoleInfo> role;

    static SalairePersonnelStaffInfo fromMap(const QVariantMap &map);
    static SalairePersonnelStaffInfo fromJson(const QJsonObject &json);

    // First name, a space and family name, trimmed.
    QString fullName() const;
};

} // namespace app
