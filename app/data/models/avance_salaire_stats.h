#pragma once

#include <QJsonObject>
#include <QVariant>
#include <QVariantMap>

namespace app {

// The statistics of the salary advances.
struct AvanceSalaireStats
{
    qint64 total = 0;
    qint64 soumis = 0;
    qint64 valide = 0;
    qint64 enCours = 0;
    double montantEnCours = 0; // outstanding amount

    static AvanceSalaireStats fromMap(const QVariantMap &map);
    // A value that is not an object counts as an empty object.
    static AvanceSalaireStats fromVariant(const QVariant &value);
    static AvanceSalaireStats fromJson(const QJsonObject &json);
};

} // namespace app
