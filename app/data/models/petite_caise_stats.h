#pragma once

#include <QJsonObject>
#include <QVariantMap>

#include <optional>

namespace app {

// The statistics of the petty-cash entries.
struct PetiteCaiseStats
{
    double totalRemaining = 0; // balance still available
    std::optional<qint64> totalOperations;
    std::optional<qint64> operationsThisMonth;
    double totalAmount = 0;

    // Throws json::FormatError when an amount is a text that is no number.
    static PetiteCaiseStats fromMap(const QVariantMap &map);
    static PetiteCaiseStats fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
