#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app::scolarite {

// One month or instalment line of a tuition account.
struct MoisInfo
{
    std::optional<qint64> id;
    std::optional<QString> mois; // a month name, or "Tranche " and a number
    std::optional<double> montant;
    std::optional<double> montantRestant;
    std::optional<QString> status;

    // Throws json::FormatError when "mois" or "status" is not text.
    static MoisInfo fromMap(const QVariantMap &map);
    static MoisInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // Nothing remains: a missing remaining amount counts as 0, while one
    // that could not be read (or NaN) leaves the line unpaid.
    bool isPaid() const;

    bool operator==(const MoisInfo &) const = default;
};

} // namespace app::scolarite
