#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// Short reference of the daily account that received a registration fee.
struct CompteJournalierInfo
{
    std::optional<qint64> id;
    std::optional<QString> nomCompte;
    std::optional<QString> numeroCompte;
    std::optional<QString> methodePaiement;

    static CompteJournalierInfo fromMap(const QVariantMap &map);
    static CompteJournalierInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    bool operator==(const CompteJournalierInfo &) const = default;
};

} // namespace app
