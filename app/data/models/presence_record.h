#pragma once

#include "app/utils/precise_date_time.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// What a student's and a teacher's attendance lines have in common.
struct PresenceRecord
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
    std::optional<QVariantMap> classe;
    std::optional<QVariantMap> groupe;
    std::optional<QVariantMap> matiere;
    std::optional<QVariantMap> annee;
    std::optional<QVariantMap> utilisateur;

    QString classeNom() const; // "N/A" without a class or its name
    bool isPresent() const { return typePresence == QStringLiteral("present"); }
    bool isAbsent() const { return typePresence == QStringLiteral("absent"); }

protected:
    // Never fails: a wrongly typed value leaves its field absent.
    void readCommon(const QVariantMap &map);
    static QString nameOrNa(const std::optional<QVariantMap> &object);
};

} // namespace app
