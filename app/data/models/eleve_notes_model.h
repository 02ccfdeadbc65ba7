#pragma once

#include "app/data/models/eleve_info.h"
#include "app/data/models/note_api_model.h"
#include "app/data/models/note_statistics.h"

#include <QJsonObject>
#include <QList>
#include <QVariantMap>

#include <optional>

namespace app {

// One student's marks in all subjects, with the totals.
struct EleveNotesModel
{
    std::optional<EleveInfo> eleve;
    QList<NoteApiModel> notes;
    std::optional<NoteStatistics> statistiques;

    // Throws json::FormatError when an element of "notes" is not an object.
    static EleveNotesModel fromMap(const QVariantMap &map);
    static EleveNotesModel fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
