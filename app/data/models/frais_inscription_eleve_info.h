#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The student reference embedded in the registration-fee payment record.
struct FraisInscriptionEleveInfo
{
    std::optional<qint64> id;
    std::optional<QString> nom;
    std::optional<QString> prenom;
    std::optional<QString> matricule;
    std::optional<QString> telephone;
    std::optional<QString> telephone2;
    std::optional<QString> nomParent;
    std::optional<QString> telephoneParent;

    // Throws json::FormatError when "nom", "prenom" or "matricule" is
    // neither text nor null.
    static FraisInscriptionEleveInfo fromMap(const QVariantMap &map);
    static FraisInscriptionEleveInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    std::optional<QString> parentFullNameDisplay() const;
    // The parent's phone, else the second phone, else the first, trimmed.
    std::optional<QString> phoneDisplay() const;
};

} // namespace app
