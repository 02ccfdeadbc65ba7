#pragma once

#include <QJsonObject>
#include <QVariantMap>

#include <optional>

namespace app {

// A student's ranking summary: session averages and general average.
struct ClassementRecap
{
    std::optional<double> moyenne1;
    std::optional<double> moyenne2;
    std::optional<double> moyenne3;
    std::optional<double> moyenne;
    std::optional<double> moyenneGenerale;

    static ClassementRecap fromMap(const QVariantMap &map);
    static ClassementRecap fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
