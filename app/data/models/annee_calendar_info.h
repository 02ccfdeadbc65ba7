#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace app {

// A year reference with its two calendar years (tuition-fee settings).
struct AnneeCalendarInfo
{
    qint64 id = 0;
    qint64 anneePrecedente = 0;
    qint64 anneeEnCours = 0;

    // "2023-2024".
    QString displayName() const;
    // Reads "id", "annee_precedente", "annee_en_cours" (integers, 0 when
    // missing or unreadable).
    static AnneeCalendarInfo fromMap(const QVariantMap &map);
    static AnneeCalendarInfo fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
