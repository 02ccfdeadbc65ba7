#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One recorded attendance line of a teacher.
struct PresenceEnseignant
{
    std::optional<qint64> id;
    std::optional<QString> uuid;
    std::optional<QString> typePresence; // "present" or "absent"
    std::optional<QString> motif;
    std::optional<QString> date;
    std::optional<QString> heureArrive;
    std::optional<QString> heureDepart;
    std::optional<qint64> classeId;
    std::optional<PreciseDateTime> createdAt;
    std::optional<PreciseDateTime> updatedAt;
    std::optional<QVariantMap> enseignant;
    std::optional<QVariantMap> classe;
    std::optional<QVariantMap> groupe;
    std::optional<QVariantMap> matiere;
    std::optional<QVariantMap> annee;
    std::optional<QVariantMap> utilisateur;

    // Never fails.
    static PresenceEnseignant fromMap(const QVariantMap &map);
    static PresenceEnseignant fromJson(const QJsonObject &json);

    QString classeNom() const;
    bool isPresent() const { return typePresence == QStringLiteral("present"); }
    bool isAbsent() const { return typePresence == QStringLiteral("absent"); }
};

} // namespace app
