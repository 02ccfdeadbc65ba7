/*
 * Converts a pair of calendar years and its id to and from maps, with JSON passing through the map
 * form. Missing numbers are read as 0 and written back as 0, so absence does not survive a round
 * trip.
 */
#include "app/data/models/annee_calendar_info.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

// The years are joined unchecked: 2023 and 2024 give "2023-2024", an unfilled value gives "0-0".
QString AnneeCalendarInfo::displayName() const
{
    return QString::number(anneePrecedente) + QLatin1Char('-') + QString::number(anneeEnCours);
}

AnneeCalendarInfo AnneeCalendarInfo::fromMap(const QVariantMap &map)
{
    AnneeCalendarInfo r;
    r.id = integerOr(at(map, QStringLiteral("id")), 0);
    r.anneePrecedente = integerOr(at(map, QStringLiteral("annee_precedente")), 0);
    r.anneeEnCours = integerOr(at(map, QStringLiteral("annee_en_cours")), 0);
    return r;
}

AnneeCalendarInfo AnneeCalendarInfo::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap AnneeCalendarInfo::toMap() const
{
    return {{QStringLiteral("id"), qlonglong(id)},
            {QStringLiteral("annee_precedente"), qlonglong(anneePrecedente)},
            {QStringLiteral("annee_en_cours"), qlonglong(anneeEnCours)}};
}

QJsonObject AnneeCalendarInfo::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
