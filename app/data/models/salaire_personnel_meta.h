#pragma once

#include "app/data/models/salaire_personnel_banque_info.h"
#include "app/data/models/salaire_personnel_type_prime.h"

#include <QJsonObject>
#include <QList>
#include <QVariantMap>

namespace app {

// What the salary-sheet editor offers: the bonus types and the banks.
struct SalairePersonnelMeta
{
    QList<SalairePersonnelTypePrime> typesPrime; // none with an empty id
    QList<SalairePersonnelBanqueInfo> banques; // unique ids, none empty

    // Throws json::FormatError when "banques" is neither a list nor null.
    static SalairePersonnelMeta fromMap(const QVariantMap &map);
    static SalairePersonnelMeta fromJson(const QJsonObject &json);
};

} // namespace app
