/*
 * Reads the salary-advance counters and the outstanding amount. The map, variant and JSON entry
 * points all end in fromMap, so the defaults are the same for each.
 */
#include "app/data/models/avance_salaire_stats.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

AvanceSalaireStats AvanceSalaireStats::fromMap(const QVariantMap &map)
{
    AvanceSalaireStats s;
    s.total = integerOr(at(map, QStringLiteral("total")), 0);
    s.soumis = integerOr(at(map, QStringLiteral("soumis")), 0);
    s.valide = integerOr(at(map, QStringLiteral("valide")), 0);
    s.enCours = integerOr(at(map, QStringLiteral("en_cours")), 0);
    s.montantEnCours = average(at(map, QStringLiteral("montant_en_cours")));
    return s;
}

AvanceSalaireStats AvanceSalaireStats::fromVariant(const QVariant &value)
{
    // The empty map still goes through fromMap, where the integer counters fall back to 0 for
    // their missing keys.
    return fromMap(object(value).value_or(QVariantMap()));
}

AvanceSalaireStats AvanceSalaireStats::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

} // namespace app
