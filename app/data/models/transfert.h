#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// A student moved to another class ("classe") or establishment ("ecole").
struct Transfert
{
    std::optional<QString> id;
    std::optional<QString> type; // "classe" or "ecole"
    std::optional<QString> description;
    std::optional<QString> eleveId;
    std::optional<QString> eleveNom;
    std::optional<QString> elevePrenom;
    std::optional<QString> eleveMatricule;
    std::optional<QString> classeId;
    std::optional<QString> classeNom;
    std::optional<QString> groupeId;
    std::optional<QString> groupeNom;
    std::optional<QString> destinationInstanceId;
    std::optional<QString> destinationInstanceNom;
    std::optional<QString> option;
    std::optional<QString> anneeId;
    std::optional<QString> utilisateurId;
    std::optional<QString> instanceId;
    PreciseDateTime createdAt = PreciseDateTime::now();
    PreciseDateTime updatedAt = PreciseDateTime::now();

    // `listType` is the type of the list being read, used when the item
    // carries none. Never fails.
    static Transfert fromMap(const QVariantMap &map, const QString &listType);
    static Transfert fromJson(const QJsonObject &json, const QString &listType);
    // The student, class and group as nested objects.
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    QString eleveFullName() const;
    // Names, matricule, class, group and destination, lower-cased, for
    // searching.
    QString searchBlob() const;
};

} // namespace app
