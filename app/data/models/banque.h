#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A bank with which the establishment or its staff hold accounts. Its
// deletion state lives in the local table, not in the record.
struct Banque
{
    std::optional<QString> id; // server id, or a local id before the first push
    QString codeBanque;
    QString nomBanque;
    std::optional<QString> codeBic;
    std::optional<QString> adresse;
    std::optional<QString> pays;
    QString statut = QStringLiteral("actif"); // "actif" or "inactif"
    std::optional<QString> instanceId;
    PreciseDateTime createdAt = PreciseDateTime::now();
    // A new bank is changed now; a read one stays absent when the source had
    // no readable date.
    std::optional<PreciseDateTime> updatedAt = PreciseDateTime::now();

    static Banque fromMap(const QVariantMap &map);
    static Banque fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    struct Changes
    {
        QString codeBanque;
        QString nomBanque;
        QString pays;
        QString statut;
        std::optional<QString> codeBic; // kept when not given
        std::optional<QString> adresse; // kept when not given
        std::optional<PreciseDateTime> updatedAt; // now when not given
    };
    Banque copyWith(const Changes &changes) const;

    bool isActif() const { return statut == QLatin1String("actif"); }
};

} // namespace app
