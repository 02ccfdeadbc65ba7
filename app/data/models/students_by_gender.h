#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace app {

// The boys and girls of one class.
struct StudentsByGender
{
    qint64 id = 0; // row number of the class
    QString className;
    qint64 boys = 0;
    qint64 girls = 0;
    qint64 total = 0;

    static StudentsByGender fromMap(const QVariantMap &map);
    static StudentsByGender fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
