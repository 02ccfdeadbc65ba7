#pragma once

#include <QJsonObject>
#include <QVariantMap>

namespace app {

// One instalment of an enrolment's plan; its position in the plan gives its
// number.
struct MontantTranche
{
    double pourcentage = 0;
    double montant = 0;

    static MontantTranche fromMap(const QVariantMap &map);
    static MontantTranche fromJson(const QJsonObject &json);
};

} // namespace app
