/*
 * Reads the staff member of a salary row, with the role as a nested record, and builds the name to
 * display. JSON input goes through the map reader.
 */
#include "app/data/models/salaire_personnel_staff_info.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;

SalairePersonnelStaffInfo SalairePersonnelStaffInfo::fromMap(const QVariantMap &map)
{
    SalairePersonnelStaffInfo s;
    s.id = textOr(at(map, QStringLiteral("id")));
    s.code = text(at(map, QStringLiteral("code")));
    s.nom = textOr(at(map, QStringLiteral("nom")));
    s.prenom = textOr(at(map, QStringLiteral("prenom")));
    s.email = text(at(map, QStringLiteral("email")));
    s.telephone = text(at(map, QStringLiteral("telephone")));
    s.photo = text(at(map, QStringLiteral("photo")));
    s.role = nestedRecord<SalairePersonnelRoleInfo>(map, "role");
    return s;
}

SalairePersonnelStaffInfo SalairePersonnelStaffInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QString SalairePersonnelStaffInfo::fullName() const
{
    // Trimming removes the joining space when one part is empty: an empty prenom with nom "Diallo"
    // gives "Diallo", and two empty parts give an empty text.
    return (prenom + QLatin1Char(' ') + nom).trimmed();
}

} // namespace app
