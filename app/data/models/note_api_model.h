#pragma once

#include "app/data/models/annee_info.h"
#include "app/data/models/classe_info.h"
#include "app/data/models/eleve_info.h"
#include "app/data/models/groupe_info.h"
#include "app/data/models/matiere_info.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// One mark record: one student, one subject, one session.
struct NoteApiModel
{
    std::optional<qint64> id;
    std::optional<QString> uuid;
    std::optional<double> note1;   // evaluation mark
    std::optional<double> note2;   // composition mark
    std::optional<double> moyenne; // subject average
    std::optional<qint64> coefficient;
    std::optional<qint64> coefficient2; // wins over coefficient in the totals
    std::optional<double> moyenneClasseMin;
    std::optional<double> moyenneClasseMax;
    std::optional<QString> session;
    bool isDeleted = false;
    std::optional<QString> createdAt; // as sent
    std::optional<QString> updatedAt; // as sent
    std::optional<MatiereInfo> matiere;
    std::optional<EleveInfo> eleve;
    std::optional<ClasseInfo> classe;
    std::optional<GroupeInfo> groupe;
    std::optional<AnneeInfo> annee;

    // Throws json::FormatError when a text field holds another kind.
    static NoteApiModel fromMap(const QVariantMap &map);
    static NoteApiModel fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
