#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// Short reference of a bank in the salary records.
struct SalairePersonnelBanqueInfo
{
    QString id;
    QString codeBanque;
    QString nomBanque;

    static SalairePersonnelBanqueInfo fromMap(const QVariantMap &map);
    static SalairePersonnelBanqueInfo fromJson(const QJsonObject &json);

    bool operator==(const SalairePersonnelBanqueInfo &) const = default;
};

} // namespace app
