#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The role of the older provider layer; never mixed with Role.
struct RoleModel
{
    std::optional<qint64> id;
    QString name;
    QString description;
    bool isDeleted = false;

    // Throws json::FormatError when "name" is missing or a value has
    // another kind than expected.
    static RoleModel fromMap(const QVariantMap &map);
    static RoleModel fromJson(const QJsonObject &json);
    QVariantMap toMap() const; // "id", "name", "description", "isDeleted"
    QJsonObject toJson() const;
};

} // namespace app
