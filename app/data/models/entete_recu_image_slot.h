#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace app {

// The image at one end of a receipt header.
struct EnteteRecuImageSlot
{
    QString source = QStringLiteral("none"); // "none", "logo" or "custom"
    double size = 64; // points, 24 to 140

    // A value that is not an object gives ("none", 64).
    static EnteteRecuImageSlot fromVariant(const QVariant &value);
    static EnteteRecuImageSlot fromJson(const QJsonValue &value);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    struct Changes
    {
        std::optional<QString> source;
        std::optional<double> size;
    };
    EnteteRecuImageSlot copyWith(const Changes &changes) const;

    bool operator==(const EnteteRecuImageSlot &) const = default;
};

} // namespace app
