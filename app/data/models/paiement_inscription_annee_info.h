#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app::paiement_inscription {

// The school year of a registration-fee payment, by its label.
struct AnneeInfo
{
    std::optional<QString> nom;

    static AnneeInfo fromMap(const QVariantMap &map);
    static AnneeInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    bool operator==(const AnneeInfo &) const = default;
};

} // namespace app::paiement_inscription
