#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The student reference embedded in the tuition-account record.
struct ScolariteEleveInfo
{
    std::optional<qint64> id;
    std::optional<QString> nom;
    std::optional<QString> prenom;
    std::optional<QString> matricule;
    std::optional<QString> telephoneParent;
    std::optional<QString> emailParent;
    std::optional<QString> nomParent;

    // Throws json::FormatError when "nom", "prenom" or "matricule" is
    // neither text nor null.
    static ScolariteEleveInfo fromMap(const QVariantMap &map);
    static ScolariteEleveInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    std::optional<QString> parentPhoneDisplay() const;
    std::optional<QString> parentFullNameDisplay() const;
};

} // namespace app
