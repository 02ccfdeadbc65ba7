#pragma once

#include "app/data/models/salaire_personnel_fiche.h"
#include "app/data/models/salaire_personnel_staff_info.h"

#include <QJsonObject>
#include <QVariantMap>

#include <optional>

namespace app {

// One row of the salary list: a staff member and the salary sheet, if any.
struct SalairePersonnelListItem
{
    SalairePersonnelStaffInfo utilisateur;
    std::optional<SalairePersonnelFiche> salaire;
    bool hasSalaire = false;

    // Throws json::FormatError when "utilisateur" is neither an object nor
    // null.
    static SalairePersonnelListItem fromMap(const QVariantMap &map);
    static SalairePersonnelListItem fromJson(const QJsonObject &json);
};

} // namespace app
