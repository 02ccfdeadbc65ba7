#pragma once

#include "app/data/models/frais_detail.h"
#include "app/data/models/frais_fourniture_option.h"
#include "app/data/models/montant_tranche.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The result of a fee computation for one enrolment, from the back end or
// from the local computation that produces the same JSON shape.
struct FraisData
{
    std::optional<FraisDetail> fraisInscription;
    std::optional<FraisDetail> fraisScolarite;
    std::optional<double> totalNet;
    std::optional<double> avancePayer;
    std::optional<QString> annee;
    std::optional<qint64> nombreTranches = 3; // readers take 3 when none
    std::optional<QList<MontantTranche>> montantsTranches; // element i is instalment i+1
    std::optional<qint64> moisScolarite;
    bool fraisFournitureEnabled = false;
    double fraisFournitureMontant = 0;
    QList<FraisFournitureOption> fraisFournitureItems;

    // Throws json::FormatError when a fee is neither an object nor null, or
    // when an instalment is not an object.
    static FraisData fromMap(const QVariantMap &map);
    static FraisData fromJson(const QJsonObject &json);
};

} // namespace app
