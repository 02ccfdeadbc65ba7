/*
 * Reads one salary row by handing its nested objects to the staff and sheet readers.
 */
#include "app/data/models/salaire_personnel_list_item.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;

SalairePersonnelListItem SalairePersonnelListItem::fromMap(const QVariantMap &map)
{
    SalairePersonnelListItem item;
    // A null staff object is read as an empty map, so the row is kept with a staff record built
    // from no keys.
    item.utilisateur = SalairePersonnelStaffInfo::fromMap(
        objectOrFail(at(map, QStringLiteral("utilisateur")), "utilisateur").value_or(QVariantMap()));
    item.salaire = nestedRecord<SalairePersonnelFiche>(map, "salaire");
    // Read from its own key, not derived from salaire.
    item.hasSalaire = isTrue(at(map, QStringLiteral("has_salaire")));
    return item;
}

SalairePersonnelListItem SalairePersonnelListItem::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
