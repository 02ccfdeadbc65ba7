#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A year reference by name only (registration payments).
struct AnneeNameInfo
{
    std::optional<QString> nom;

    static AnneeNameInfo fromMap(const QVariantMap &map);
    static AnneeNameInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const; // "nom"
    QJsonObject toJson() const;
};

} // namespace app
