/*
 * Reads one supplies choice of the enrolment form, giving each field a fallback.
 */
#include "app/data/models/frais_fourniture_option.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

FraisFournitureOption FraisFournitureOption::fromMap(const QVariantMap &map)
{
    FraisFournitureOption o;
    // An unreadable id becomes 0, which keeps the entry in the list but below the ids that the
    // form offers.
    o.id = integerOr(at(map, QStringLiteral("id")), 0);
    o.nom = textOr(at(map, QStringLiteral("nom")), QStringLiteral("Frais de fournitures"));
    o.montant = average(at(map, QStringLiteral("montant")));
    return o;
}

FraisFournitureOption FraisFournitureOption::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
