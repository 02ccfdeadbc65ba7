#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A bonus type that the salary-sheet editor offers.
struct SalairePersonnelTypePrime
{
    QString id;
    QString nom;

    static SalairePersonnelTypePrime fromMap(const QVariantMap &map);
    static SalairePersonnelTypePrime fromJson(const QJsonObject &json);

    bool operator==(const SalairePersonnelTypePrime &) const = default;
};

} // namespace app
