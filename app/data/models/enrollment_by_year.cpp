/*
 * Converts a year and its enrolment count to and from a map, with the JSON forms built on the map
 * ones.
 */
#include "app/data/models/enrollment_by_year.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

EnrollmentByYear EnrollmentByYear::fromMap(const QVariantMap &map)
{
    EnrollmentByYear e;
    e.year = textOr(at(map, QStringLiteral("year")));
    // The json:: prefix is needed because the member count hides the function of that name inside
    // this class.
    e.count = json::count(at(map, QStringLiteral("count")));
    return e;
}

EnrollmentByYear EnrollmentByYear::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap EnrollmentByYear::toMap() const
{
    return {{QStringLiteral("year"), year}, {QStringLiteral("count"), qlonglong(count)}};
}

QJsonObject EnrollmentByYear::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
