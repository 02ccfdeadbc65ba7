#pragma once

#include "app/utils/precise_date_time.h"

#include <QString>

#include <optional>

namespace app {

// A group assigned to a user (utilisateur_groupe).
struct UtilisateurGroupe
{
    std::optional<qint64> id;
    std::optional<QString> uuid;
    qint64 groupeId = 0;
    std::optional<PreciseDateTime> createdAt;
    std::optional<PreciseDateTime> updatedAt;
};

} // namespace app
