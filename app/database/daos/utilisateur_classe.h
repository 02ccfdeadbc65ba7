#pragma once

#include "app/utils/precise_date_time.h"

#include <QString>

#include <optional>

namespace app {

// A class assigned to a user (utilisateur_classe).
struct UtilisateurClasse
{
    std::optional<qint64> id;
    std::optional<QString> uuid;
    qint64 classeId = 0;
    std::optional<QString> classeNom;
    std::optional<PreciseDateTime> createdAt;
    std::optional<PreciseDateTime> updatedAt;
};

} // namespace app
