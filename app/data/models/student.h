#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace app {

// A sample student of the demonstration data provider.
struct Student
{
    qint64 id = 0;
    QString name;
    QString email;
    QString phone;
    QString className;
    QString avatar; // asset path
    qint64 age = 0;
    QString address;
    QString parentName;
    QString parentPhone;

    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
