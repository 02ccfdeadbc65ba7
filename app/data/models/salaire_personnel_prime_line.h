#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One bonus line of a salary sheet, one per bonus type granted.
struct SalairePersonnelPrimeLine
{
    std::optional<QString> typePrimeId;
    std::optional<QString> nom;
    std::optional<QString> montant;

    static SalairePersonnelPrimeLine fromMap(const QVariantMap &map);
    static SalairePersonnelPrimeLine fromJson(const QJsonObject &json);

    bool operator==(const SalairePersonnelPrimeLine &) const = default;
};

} // namespace app
