#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace app {

// The enrolments of one academic year.
struct EnrollmentByYear
{
    QString year;
    qint64 count = 0;

    static EnrollmentByYear fromMap(const QVariantMap &map);
    static EnrollmentByYear fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
