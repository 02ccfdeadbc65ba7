#pragma once

#include "app/data/models/classe_info.h"
#include "app/data/models/groupe_info.h"
#include "app/data/models/matiere_info.h"

#include <QJsonObject>
#include <QList>
#include <QVariantMap>

#include <optional>

namespace app {

// The reference data of the grade-entry form for one class.
struct NoteFormDataModel
{
    std::optional<ClasseInfo> classe;
    QList<GroupeInfo> groupes;
    QList<MatiereInfo> matieres;

    // Throws json::FormatError when an element of "groupes" or "matieres"
    // is not an object.
    static NoteFormDataModel fromMap(const QVariantMap &map);
    static NoteFormDataModel fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
