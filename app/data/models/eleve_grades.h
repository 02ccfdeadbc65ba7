#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A student's results for one session of a year, as the grade card shows them.
struct EleveGrades
{
    std::optional<qint64> id;
    std::optional<QString> session;
    double moyenne1 = 0.0;
    double moyenne2 = 0.0;
    double moyenne3 = 0.0;
    double moyenneGenerale = 0.0;
    std::optional<QString> option;
    std::optional<QVariantMap> classe;
    std::optional<QVariantMap> groupe;
    std::optional<QVariantMap> annee;
    bool passeClasseSuperieure = false;
    bool redouble = false;

    // Never fails.
    static EleveGrades fromMap(const QVariantMap &map);
    static EleveGrades fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    bool isSemestreSession() const;
    bool isTrimetreSession() const;
};

} // namespace app
