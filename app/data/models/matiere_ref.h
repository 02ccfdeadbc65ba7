#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The small subject reference that a class's subject row embeds.
struct MatiereRef
{
    std::optional<QString> id;
    QString nom;
    std::optional<QString> code;
    std::optional<QString> description;

    static MatiereRef fromMap(const QVariantMap &map);
    static MatiereRef fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
