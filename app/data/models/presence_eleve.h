#pragma once

#include "app/data/models/presence_record.h"

#include <QJsonObject>

namespace app {

// One recorded attendance line of a student.
struct PresenceEleve : PresenceRecord
{
    std::optional<QVariantMap> eleve;

    // Never fails.
    static PresenceEleve fromMap(const QVariantMap &map);
    static PresenceEleve fromJson(const QJsonObject &json);

    QString eleveNom() const; // "N/A" without a student
    QString groupeNom() const;
    QString matiereNom() const;
};

} // namespace app
