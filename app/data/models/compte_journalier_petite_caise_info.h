#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// Short reference of the daily account that funded a petty-cash entry.
struct CompteJournalierPetiteCaiseInfo
{
    std::optional<qint64> id;
    std::optional<QString> nomCompte;
    std::optional<QString> numeroCompte;
    std::optional<QString> methodePaiement;
    std::optional<QVariantMap> typeCompteJournalier; // the type object as received

    static CompteJournalierPetiteCaiseInfo fromMap(const QVariantMap &map);
    static CompteJournalierPetiteCaiseInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // "name (number)", the name alone without a number, empty without both.
    QString displayLabel() const;
};

} // namespace app
