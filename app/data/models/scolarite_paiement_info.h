#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app::scolarite {

// One payment made on a tuition account.
struct PaiementInfo
{
    std::optional<qint64> id; // negative for a payment applied offline
    std::optional<double> montant;
    std::optional<QString> modalite; // labels of the lines paid, joined with ", "
    std::optional<QString> recu;
    std::optional<QString> recuPieceJointe;
    std::optional<QString> datePaiement;
    std::optional<QString> createdAt;

    // Throws json::FormatError when a text key holds another kind.
    static PaiementInfo fromMap(const QVariantMap &map);
    static PaiementInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    bool operator==(const PaiementInfo &) const = default;
};

} // namespace app::scolarite
