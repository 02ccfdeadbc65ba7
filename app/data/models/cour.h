#pragma once

#include "app/data/models/cour_classe.h"
#include "app/data/models/cour_groupe.h"
#include "app/data/models/cour_matiere.h"
#include "app/data/models/cour_utilisateur.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One course of the weekly timetable.
struct Cour
{
    qint64 id = 0;
    QString jour;       // e.g. "Lundi"
    QString heureDebut; // e.g. "07:00"
    QString heureFin;
    std::optional<qint64> classeId;
    std::optional<qint64> groupeId;
    std::optional<qint64> matiereId;
    std::optional<qint64> utilisateurId; // the teacher
    std::optional<CourClasse> classe;
    std::optional<CourGroupe> groupe;
    std::optional<CourMatiere> matiere;
    std::optional<CourUtilisateur> utilisateur;

    // The teacher's name for course cards, "-" without a teacher.
    QString enseignantNom() const;

    // Never fails.
    static Cour fromMap(const QVariantMap &map);
    static Cour fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
