/*
 * Writes a student out as a map with snake_case keys, and as JSON by converting that same map, so
 * the two forms share one list of keys.
 */
#include "app/data/models/student.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

QVariantMap Student::toMap() const
{
    return {{QStringLiteral("id"), qlonglong(id)},
            {QStringLiteral("name"), name},
            {QStringLiteral("email"), email},
            {QStringLiteral("phone"), phone},
            {QStringLiteral("class_name"), className},
            {QStringLiteral("avatar"), avatar},
            {QStringLiteral("age"), qlonglong(age)},
            {QStringLiteral("address"), address},
            {QStringLiteral("parent_name"), parentName},
            {QStringLiteral("parent_phone"), parentPhone}};
}

QJsonObject Student::toJson() const
{
    // A field added to toMap reaches the JSON from here without further work.
    return toJsonObject(toMap());
}

} // namespace app
