#pragma once

#include "app/data/models/frais_fourniture_option.h"
#include "app/data/models/instance_data.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// The reference data that the enrolment form loads when it opens.
struct FormData
{
    std::optional<QString> annee;
    QString modalitePaiement = QStringLiteral("mois"); // "mois" or "tranche"
    std::optional<qint64> nombreTranches = 3;
    std::optional<InstanceData> instance;
    QList<FraisFournitureOption> fraisFournitureItems;

    // Throws json::FormatError when "instance" is neither an object nor null,
    // or when "groupes", "classes", "mois" or "type_documents" is neither a
    // list nor null.
    static FormData fromMap(const QVariantMap &map);
    static FormData fromJson(const QJsonObject &json);
};

} // namespace app
