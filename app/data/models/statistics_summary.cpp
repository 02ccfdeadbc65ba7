/*
 * Converts the headline counts and the school year between JSON and their fields. The object forms
 * pass through the map forms, so both follow the same rules.
 */
#include "app/data/models/statistics_summary.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

StatisticsSummary StatisticsSummary::fromMap(const QVariantMap &map)
{
    StatisticsSummary s;
    s.inscriptions = count(at(map, QStringLiteral("inscriptions")));
    s.reinscriptions = count(at(map, QStringLiteral("reinscriptions")));
    s.ecoles = count(at(map, QStringLiteral("ecoles")));
    s.eleves = count(at(map, QStringLiteral("eleves")));
    s.enseignants = count(at(map, QStringLiteral("enseignants")));
    s.parents = count(at(map, QStringLiteral("parents")));
    s.annee = text(at(map, QStringLiteral("annee")));
    // Two key names are accepted for this count, listed in order of preference. toMap() writes
    // only the first, which this line finds again on reading.
    s.elevesDossierIncomplet = count(firstOf(map, {"eleves_dossier_incomplet", "incomplete_eleves_total"}));
    return s;
}

StatisticsSummary StatisticsSummary::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap StatisticsSummary::toMap() const
{
    // The casts give QVariant an integer type it has a constructor for, whatever integer type the
    // fields use.
    QVariantMap m{{QStringLiteral("inscriptions"), qlonglong(inscriptions)},
                  {QStringLiteral("reinscriptions"), qlonglong(reinscriptions)},
                  {QStringLiteral("ecoles"), qlonglong(ecoles)},
                  {QStringLiteral("eleves"), qlonglong(eleves)},
                  {QStringLiteral("enseignants"), qlonglong(enseignants)},
                  {QStringLiteral("parents"), qlonglong(parents)},
                  {QStringLiteral("eleves_dossier_incomplet"), qlonglong(elevesDossierIncomplet)}};
    // Without a school year the key is left out, whereas the counts are written even when they are
    // 0.
    if (annee)
        m.insert(QStringLiteral("annee"), *annee);
    return m;
}

QJsonObject StatisticsSummary::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
