#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace app {

// The text style of one line of a receipt header.
struct EnteteRecuLineStyle
{
    QString align = QStringLiteral("center"); // "left", "center" or "right"
    double fontSize = 8; // points, 5 to 36
    QString color = QStringLiteral("#0D47A1");
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool uppercase = false;

    // The standard style of a free line.
    static EnteteRecuLineStyle standard() { return {}; }

    // Reads the style keys of `value` when it is an object, each falling
    // back to `fallback` (the standard style when none is given); a value
    // that is not an object gives the fallback itself.
    static EnteteRecuLineStyle fromVariant(const QVariant &value,
                                           const std::optional<EnteteRecuLineStyle> &fallback = std::nullopt);
    static EnteteRecuLineStyle fromJson(const QJsonValue &value,
                                        const std::optional<EnteteRecuLineStyle> &fallback = std::nullopt);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    struct Changes
    {
        std::optional<QString> align;
        std::optional<double> fontSize;
        std::optional<QString> color;
        std::optional<bool> bold;
        std::optional<bool> italic;
        std::optional<bool> underline;
        std::optional<bool> uppercase;
    };
    EnteteRecuLineStyle copyWith(const Changes &changes) const;

    // The text in capitals when `uppercase` is set.
    QString applyCase(const QString &text) const;
    // The colour read from `color`, "#0D47A1" when it cannot be read.
    QColor displayColor() const;

    bool operator==(const EnteteRecuLineStyle &) const = default;
};

} // namespace app
