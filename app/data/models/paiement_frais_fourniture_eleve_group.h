#pragma once

#include "app/data/models/paiement_frais_fourniture_api_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One student of a supplies-payment listing, with that student's payments.
struct PaiementFraisFournitureEleveGroup
{
    std::optional<qint64> eleveId;
    std::optional<QString> eleveNom;
    std::optional<QString> elevePrenom;
    std::optional<QString> eleveMatricule;
    std::optional<qint64> inscriptionId;
    std::optional<qint64> classeId;
    std::optional<QString> classeNom;
    qint64 paymentsCount = 0;
    double totalAmount = 0;
    QList<PaiementFraisFournitureApiModel> paiements;

    // Throws json::FormatError when "paiements" is neither a list nor null.
    static PaiementFraisFournitureEleveGroup fromMap(const QVariantMap &map);
    static PaiementFraisFournitureEleveGroup fromJson(const QJsonObject &json);

    QString eleveFullName() const;
};

} // namespace app
