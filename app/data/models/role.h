#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// Optional changes of Role::copyWith: a field given replaces the old one.
struct RoleChanges
{
    std::optional<qint64> id{};
    std::optional<QString> uuid{};
    std::optional<QString> nom{};
    std::optional<qint64> instanceId{};
    std::optional<PreciseDateTime> updatedAt{};
};

// A role of an establishment, as the REST back end and the "roles" table
// carry it.
struct Role
{
    std::optional<qint64> id;
    std::optional<QString> uuid;
    QString nom;
    bool isAdmin = false;
    std::optional<qint64> fondateur; // the back end's founder reference
    std::optional<qint64> instanceId;
    std::optional<QString> instanceNom;
    std::optional<PreciseDateTime> createdAt;
    std::optional<PreciseDateTime> updatedAt;

    // Never fails on the kind of a value.
    static Role fromMap(const QVariantMap &map);
    static Role fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    using Changes = RoleChanges;
    Role copyWith(const Changes &changes) const;
};

} // namespace app
