#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// Short reference of the daily account of a journal movement.
struct HistoriqueCompteJournalier
{
    std::optional<qint64> id;
    QString nomCompte;
    QString numeroCompte;
    QString methodePaiement;
    std::optional<QString> typeCompteJournalierNom;

    static HistoriqueCompteJournalier fromMap(const QVariantMap &map);
    static HistoriqueCompteJournalier fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    bool operator==(const HistoriqueCompteJournalier &) const = default;
};

} // namespace app
