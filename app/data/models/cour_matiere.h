#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace app {

// The subject of a timetable course.
struct CourMatiere
{
    qint64 id = 0;
    QString nom;

    static CourMatiere fromMap(const QVariantMap &map);
    static CourMatiere fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
