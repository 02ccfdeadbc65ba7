#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace app {

// The group of a timetable course.
struct CourGroupe
{
    qint64 id = 0;
    QString nom;

    static CourGroupe fromMap(const QVariantMap &map);
    static CourGroupe fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
