#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace app {

// A supplies fee that the enrolment form offers as a check box; only those
// with an id above 0 are offered.
struct FraisFournitureOption
{
    qint64 id = 0;
    QString nom = QStringLiteral("Frais de fournitures");
    double montant = 0;

    static FraisFournitureOption fromMap(const QVariantMap &map);
    static FraisFournitureOption fromJson(const QJsonObject &json);
};

} // namespace app
