/*
 * Defines a planned assessment and the set of optional edits that its copyWith() accepts. Values
 * that an edit must always supply are plain arguments there, while those that may stay untouched
 * travel in the changes struct.
 */
#pragma once

#include "app/utils/precise_date_time.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// Optional changes of PlanificationEvaluationItem::copyWith.
struct PlanificationEvaluationItemChanges
{
    // Absent means "keep the old value", so absence cannot also mean "erase"; the group needs its
    // own flag for that.
    std::optional<QString> commentaire{};
    std::optional<QString> titre{};
    std::optional<qint64> groupeId{};
    bool clearGroupeId = false; // drops the group instead
};

// One planned assessment of a subject for a class (optionally a group).
struct PlanificationEvaluationItem
{
    // Stays 0 when no id was read, and toMap() writes that 0 rather than null.
    qint64 id = 0;
    std::optional<QString> uuid;
    QString type = QStringLiteral("evaluation"); // or "composition"
    QString datePrevue;                          // yyyy-MM-dd
    qint64 classeId = 0;
    std::optional<qint64> groupeId;
    qint64 matiereId = 0;
    QString session; // a session code
    std::optional<QString> titre;
    std::optional<QString> commentaire;
    std::optional<qint64> anneeId;
    std::optional<QString> classeNom;
    std::optional<QString> groupeNom;
    std::optional<QString> matiereNom;
    std::optional<qint64> instanceId;
    // Evaluated for each new object. The two dates come from separate clock readings and need not
    // be identical.
    PreciseDateTime createdAt = PreciseDateTime::now();
    PreciseDateTime updatedAt = PreciseDateTime::now();

    // Never fails.
    static PlanificationEvaluationItem fromMap(const QVariantMap &map);
    static PlanificationEvaluationItem fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;

    using Changes = PlanificationEvaluationItemChanges;
    // The caller supplies updatedAt; the copy does not read the clock itself.
    PlanificationEvaluationItem copyWith(qint64 classeId, const QString &datePrevue, qint64 matiereId,
                                         const QString &session, const QString &type,
                                         const PreciseDateTime &updatedAt, const Changes &changes = {}) const;
};

} // namespace app
