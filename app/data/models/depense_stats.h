#pragma once

#include <QJsonObject>
#include <QVariantMap>

#include <optional>

namespace app {

// The statistics of the expenses, with the petty-cash balance still
// available.
struct DepenseStats
{
    std::optional<double> soldeDisponible;
    double totalDepenses = 0;
    std::optional<qint64> totalOperations;
    std::optional<qint64> depensesThisMonth;
    std::optional<qint64> gerantsActifs; // active cash managers

    // Throws json::FormatError when an amount is a text that is still no
    // number once its spaces are removed.
    static DepenseStats fromMap(const QVariantMap &map);
    static DepenseStats fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    // A copy with the available balance replaced.
    DepenseStats copyWith(double soldeDisponible) const;
};

} // namespace app
