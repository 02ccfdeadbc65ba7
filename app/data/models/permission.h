#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace app {

// Optional changes of Permission::copyWith: a field given replaces the old one.
struct PermissionChanges
{
    std::optional<qint64> id{};
    std::optional<QString> nom{};
    std::optional<QString> uuid{};
};

// An entry of the permission catalogue: a name and the permission keys its
// description lists.
struct Permission
{
    std::optional<qint64> id;
    std::optional<QString> uuid;
    QString nom;
    std::optional<QString> description; // a list or map arrives as its JSON text
    std::optional<qint64> instanceId;
    bool isDeleted = false;
    std::optional<PreciseDateTime> createdAt;
    std::optional<PreciseDateTime> updatedAt;

    // The permission keys: from a JSON list, a JSON map's values, a JSON
    // text holding either, or plain text split at newlines, commas and
    // semicolons.
    QStringList descriptions() const;

    // Never fails on the kind of a value.
    static Permission fromMap(const QVariantMap &map);
    static Permission fromJson(const QJsonObject &json);
    // "description" is written as the list of keys.
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    using Changes = PermissionChanges;
    // `description` is always stored as given.
    Permission copyWith(const std::optional<QString> &description, const Changes &changes = {}) const;
};

} // namespace app
