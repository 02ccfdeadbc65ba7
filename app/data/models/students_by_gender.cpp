/*
 * Carries the boys, girls and total of a class between maps, JSON and the struct. Reading accepts
 * English or French keys for the class name and both counts, while writing uses the English ones,
 * which fromMap reads back.
 */
#include "app/data/models/students_by_gender.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

StudentsByGender StudentsByGender::fromMap(const QVariantMap &map)
{
    StudentsByGender s;
    s.id = count(at(map, QStringLiteral("id")));
    s.className = textOr(firstOf(map, {"class_name", "classe"}));
    s.boys = count(firstOf(map, {"boys", "garcons"}));
    s.girls = count(firstOf(map, {"girls", "filles"}));
    // The total is taken from the source and not added up from boys and girls, so the three may
    // disagree.
    s.total = count(at(map, QStringLiteral("total")));
    return s;
}

StudentsByGender StudentsByGender::fromJson(const QJsonObject &json)
{
    return fromMap(toVariantMap(json));
}

QVariantMap StudentsByGender::toMap() const
{
    return {{QStringLiteral("id"), qlonglong(id)},
            {QStringLiteral("class_name"), className},
            {QStringLiteral("boys"), qlonglong(boys)},
            {QStringLiteral("girls"), qlonglong(girls)},
            {QStringLiteral("total"), qlonglong(total)}};
}

QJsonObject StudentsByGender::toJson() const
{
    return toJsonObject(toMap());
}

} // namespace app
