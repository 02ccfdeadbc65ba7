#pragma once

#include "app/data/models/eleve_info.h"
#include "app/data/models/note_info.h"

#include <QJsonObject>
#include <QVariantMap>

#include <optional>

namespace app {

// A student's row of a grade list, with the mark of the subject edited.
struct EleveNoteModel
{
    std::optional<qint64> inscriptionId;
    std::optional<qint64> eleveId;
    std::optional<EleveInfo> eleve;
    std::optional<NoteInfo> note;

    static EleveNoteModel fromMap(const QVariantMap &map);
    static EleveNoteModel fromJson(const QJsonObject &json);
    QVariantMap toMap() const;
    QJsonObject toJson() const;
};

} // namespace app
