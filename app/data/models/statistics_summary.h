#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The summary counters of the home dashboard.
struct StatisticsSummary
{
    qint64 inscriptions = 0;
    qint64 reinscriptions = 0;
    qint64 ecoles = 0;
    qint64 eleves = 0;
    qint64 enseignants = 0;
    qint64 parents = 0;
    std::optional<QString> annee; // name of the academic year
    qint64 elevesDossierIncomplet = 0;

    static StatisticsSummary fromMap(const QVariantMap &map);
    static StatisticsSummary fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
