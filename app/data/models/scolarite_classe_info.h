#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app::scolarite {

// Short reference to the class of a tuition account.
struct ClasseInfo
{
    std::optional<qint64> id;
    std::optional<QString> nom;

    // Throws json::FormatError when "nom" is not text.
    static ClasseInfo fromMap(const QVariantMap &map);
    static ClasseInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    bool operator==(const ClasseInfo &) const = default;
};

} // namespace app::scolarite
