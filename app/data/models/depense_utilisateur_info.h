#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app::depense {

// The user who recorded a expense.
struct UtilisateurInfo
{
    std::optional<qint64> id;
    std::optional<QString> nom;
    std::optional<QString> prenom;

    // Throws json::FormatError when "nom" or "prenom" is not text.
    static UtilisateurInfo fromMap(const QVariantMap &map);
    static UtilisateurInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // First name, a space and family name, trimmed.
    QString fullName() const;

    bool operator==(const UtilisateurInfo &) const = default;
};

} // namespace app::depense
