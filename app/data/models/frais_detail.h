#pragma once

#include <QJsonObject>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace app {

// One fee of an enrolment fee computation, with its discounts.
struct FraisDetail
{
    std::optional<double> montant; // gross fee
    std::optional<double> montantNet; // after discounts
    std::optional<qint64> remiseAnnuelle; // whole year paid ahead
    std::optional<qint64> remiseFamille;
    std::optional<qint64> remiseNormaleDefaut; // the fee setting's ordinary discount
    std::optional<qint64> remiseNormaleSaisie; // typed on the form

    static FraisDetail fromMap(const QVariantMap &map);
    static FraisDetail fromJson(const QJsonObject &json);

private:
    // One discount in whole francs; "50 000", 50000.0 and "50000.00" all
    // read as 50000.
    static std::optional<qint64> parseIntRemise(const QVariant &value);
};

} // namespace app
