#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The class of a timetable course.
struct CourClasse
{
    qint64 id = 0;
    QString nom;
    std::optional<QString> cycle;

    static CourClasse fromMap(const QVariantMap &map);
    static CourClasse fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
