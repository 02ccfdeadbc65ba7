#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app::paiement_inscription {

// Short reference to the group of a registration-fee payment.
struct GroupeInfo
{
    std::optional<qint64> id;
    std::optional<QString> nom;

    // Throws json::FormatError when "nom" is not text.
    static GroupeInfo fromMap(const QVariantMap &map);
    static GroupeInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    bool operator==(const GroupeInfo &) const = default;
};

} // namespace app::paiement_inscription
