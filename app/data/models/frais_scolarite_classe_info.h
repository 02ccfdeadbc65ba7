#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app::frais_scolarite {

// The class of a tuition fee setting, with its cycle.
struct ClasseInfo
{
    qint64 id = 0;
    QString nom;
    std::optional<QString> cycle; // "Primaire", "Collège"...

    // Throws json::FormatError when "id" is not an integer (or integer text)
    // or "nom" is not text.
    static ClasseInfo fromMap(const QVariantMap &map);
    static ClasseInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    bool operator==(const ClasseInfo &) const = default;
};

} // namespace app::frais_scolarite
