/*
 * Reads the staff members offered for a salary advance from a map or from JSON, which is first
 * turned into a map.
 */
#include "app/data/models/avance_salaire_staff_option.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

AvanceSalaireStaffOption AvanceSalaireStaffOption::fromMap(const QVariantMap &map)
{
    AvanceSalaireStaffOption o;
    o.id = integerOr(at(map, QStringLiteral("id")), 0);
    // A given full name is used as it stands. Otherwise the two parts are joined with a space, and
    // trimming removes that space when one part is empty.
    if (const auto given = text(at(map, QStringLiteral("full_name"))))
        o.fullName = *given;
    else
        o.fullName = (textOr(at(map, QStringLiteral("nom"))) + QLatin1Char(' ') + textOr(at(map, QStringLiteral("prenom"))))
                         .trimmed();
    o.role = text(at(map, QStringLiteral("role")));
    o.salaireNet = text(at(map, QStringLiteral("salaire_net")));
    return o;
}

AvanceSalaireStaffOption AvanceSalaireStaffOption::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
