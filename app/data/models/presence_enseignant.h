#pragma once

#include "app/data/models/presence_record.h"

#include <QJsonObject>

namespace app {

// One recorded attendance line of a teacher.
struct PresenceEnseignant : PresenceRecord
{
    std::optional<QVariantMap> enseignant;

    // Never fails.
    static PresenceEnseignant fromMap(const QVariantMap &map);
    static PresenceEnseignant fromJson(const QJsonObject &json);
};

} // namespace app
