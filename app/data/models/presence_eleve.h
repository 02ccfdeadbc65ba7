#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One recorded attendance line of a student.
struct PresenceEleve
{
    std::optional<qint64> id;
    std::optional<QString> uuid;
    std::optional<QString> typePresence; // "present" or "absent"
    std::optional<QString> motif;
    std::optional<QString> date;        // as sent
    std::optional<QString> heureArrive; // as sent
    std::optional<QString> heureDepart; // as sent
    std::optional<qint64> classeId;
    std::optional<PreciseDateTime> createdAt;
    std::optional<PreciseDateTime> updatedAt;
    std::optional<QVariantMap> eleve;
    std::optional<QVariantMap> classe;
    std::optional<QVariantMap> groupe;
    std::optional<QVariantMap> matiere;
    std::optional<QVariantMap> annee;
    std::optional<QVariantMap> utilisateur;

    // Never fails.
    static PresenceEleve fromMap(const QVariantMap &map);
    static PresenceEleve fromJson(const QJsonObject &json);

    QString eleveNom() const; // "N/A" without a student
    QString classeNom() const;
    QString groupeNom() const;
    QString matiereNom() const;
    bool isPresent() const { return typePresence == QStringLiteral("present"); }
    bool isAbsent() const { return typePresence == QStringLiteral("absent"); }
};

} // namespace app
