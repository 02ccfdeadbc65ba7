/*
 * Turns the JSON answer behind the enrolment form into one record. fromJson converts the object
 * and hands it to fromMap, which checks four lists it does not store before it reads anything
 * else, so a malformed answer throws and no half-filled record is returned.
 */
#include "app/data/models/form_data.h"

#include "app/data/models/finance_json_rules.h"

namespace app {

using namespace app::json;

FormData FormData::fromMap(const QVariantMap &map)
{
    // The form takes these lists elsewhere, but a malformed one means the
    // whole answer cannot be trusted.
    for (const char *key : {"groupes", "classes", "mois", "type_documents"})
        listOrFail(at(map, QString::fromUtf8(key)), key);

    FormData f;
    f.annee = text(at(map, QStringLiteral("annee")));
    f.modalitePaiement = textOr(at(map, QStringLiteral("modalite_paiement")), QStringLiteral("mois"));
    const QVariant tranches = at(map, QStringLiteral("nombre_tranches"));
    // Only an absent or null count becomes 3; a present value keeps whatever integer() returns,
    // none included.
    f.nombreTranches = isNone(tranches) ? std::optional<qint64>(3) : integer(tranches);
    if (const auto instance = objectOrFail(at(map, QStringLiteral("instance")), "instance"))
        f.instance = InstanceData::fromMap(*instance);
    if (const auto supplies = object(at(map, QStringLiteral("frais_fourniture"))))
        f.fraisFournitureItems = nestedList<FraisFournitureOption>(*supplies, "items").value_or(QList<FraisFournitureOption>());
    return f;
}

FormData FormData::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
