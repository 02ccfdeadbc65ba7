/*
 * Converts the school year of a tuition fee setting between JSON and a comparable value. Reading
 * accepts two spellings of the year keys; writing uses the snake_case one.
 */
#include "app/data/models/frais_scolarite_annee_info.h"

#include "app/data/models/finance_json_rules.h"

namespace app::frais_scolarite {

using namespace app::json;

AnneeInfo AnneeInfo::fromMap(const QVariantMap &map)
{
    AnneeInfo a;
    a.id = integerOrFail(at(map, QStringLiteral("id")), "id");
    // The years are read more strictly than the id: the text "2024" is accepted as an id but
    // throws as a year. An absent year gives 0.
    a.anneePrecedente =
        mustBeInteger(firstOf(map, {"annee_precedente", "anneePrecedente"}), "annee_precedente").value_or(0);
    a.anneeEnCours = mustBeInteger(firstOf(map, {"annee_en_cours", "anneeEnCours"}), "annee_en_cours").value_or(0);
    return a;
}

AnneeInfo AnneeInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap AnneeInfo::toMap() const
{
    return {
        {QStringLiteral("id"), qlonglong(id)},
        {QStringLiteral("annee_precedente"), qlonglong(anneePrecedente)},
        {QStringLiteral("annee_en_cours"), qlonglong(anneeEnCours)},
    };
}

QJsonObject AnneeInfo::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app::frais_scolarite
