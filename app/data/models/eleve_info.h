#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The student reference of the grade records.
struct EleveInfo
{
    std::optional<qint64> id;
    std::optional<QString> matricule;
    std::optional<QString> nom;
    std::optional<QString> prenom;
    std::optional<QString> genre;
    std::optional<QString> pere;
    std::optional<QString> mere;
    std::optional<QString> dateNaissance;
    std::optional<QString> lieuNaissance;
    std::optional<QString> photo;

    QString fullName() const;

    // Throws json::FormatError when "matricule", "nom", "prenom" or
    // "genre" is neither text nor null.
    static EleveInfo fromMap(const QVariantMap &map);
    static EleveInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
