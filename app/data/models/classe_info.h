#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The class reference of the grade records: id, name and cycle.
struct ClasseInfo
{
    std::optional<qint64> id;
    std::optional<QString> nom;
    std::optional<QString> cycle;

    // Throws json::FormatError when "nom" or "cycle" is present and not text.
    static ClasseInfo fromMap(const QVariantMap &map);
    static ClasseInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
