#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A staff member who may receive a salary advance.
struct AvanceSalaireStaffOption
{
    qint64 id = 0;
    QString fullName; // "full_name", else family name then first name
    std::optional<QString> role;
    std::optional<QString> salaireNet; // the cap of the advance form is based on it

    static AvanceSalaireStaffOption fromMap(const QVariantMap &map);
    static AvanceSalaireStaffOption fromJson(const QJsonObject &json);
};

} // namespace app
