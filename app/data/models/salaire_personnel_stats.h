#pragma once

#include <QJsonObject>
#include <QVariantMap>

namespace app {

// Counts of the salary list: staff listed, with and without a sheet.
struct SalairePersonnelStats
{
    qint64 total = 0;
    qint64 configured = 0;
    qint64 notConfigured = 0;

    static SalairePersonnelStats fromMap(const QVariantMap &map);
    static SalairePersonnelStats fromJson(const QJsonObject &json);
};

} // namespace app
