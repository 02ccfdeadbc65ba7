#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One supplies-fee payment, as the back end lists it (online only).
struct PaiementFraisFournitureApiModel
{
    std::optional<qint64> id;
    double montant = 0;
    std::optional<QString> fraisFournitureNom;
    std::optional<QString> eleveNom;
    std::optional<QString> elevePrenom;
    std::optional<qint64> classeId;
    std::optional<QString> classeNom;
    std::optional<QString> compteJournalierNom;
    std::optional<QString> mode;
    std::optional<QString> datePaiement;
    std::optional<QString> createdAt;

    static PaiementFraisFournitureApiModel fromMap(const QVariantMap &map);
    static PaiementFraisFournitureApiModel fromJson(const QJsonObject &json);

    // "Prénom Nom", one of them alone, or "—" when both are blank.
    QString eleveFullName() const;

    // The full-name rule shared with the student groups.
    static QString fullName(const std::optional<QString> &prenom, const std::optional<QString> &nom);
};

} // namespace app
