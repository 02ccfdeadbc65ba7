#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace app {

// The teacher of a timetable course.
struct CourUtilisateur
{
    qint64 id = 0;
    QString nom;
    QString prenom;

    // First name and last name, trimmed.
    QString fullName() const;

    static CourUtilisateur fromMap(const QVariantMap &map);
    static CourUtilisateur fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
