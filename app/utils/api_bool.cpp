/*
 * Turns a loosely typed value into a boolean, by its kind first and by its text last.
 */
#include "app/utils/api_bool.h"

#include "app/utils/json_reader.h"

namespace app {

bool parseApiBool(const QVariant &value, bool fallback)
{
    using namespace app::json;
    switch (kindOf(value)) {
    // Null takes the fallback, while an empty text further down is false even when the fallback is
    // true.
    case Kind::None:
        return fallback;
    case Kind::Bool:
        return value.toBool();
    case Kind::Integer:
        return value.toLongLong() != 0;
    case Kind::Real:
        return value.toDouble() != 0.0;
    default:
        break;
    }
    const QString t = textForm(value).trimmed().toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("on"))
        return true;
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("off")
        || t.isEmpty())
        return false;
    // The text "2" lands here, although the number 2 is true.
    return fallback;
}

} // namespace app
