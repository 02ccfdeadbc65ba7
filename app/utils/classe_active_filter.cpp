/*
 * Filters loosely typed class maps on their "is_deleted" value; whatever is not clearly a deletion
 * mark counts as active.
 */
#include "app/utils/classe_active_filter.h"

#include "app/utils/json_reader.h"

namespace app {

using namespace app::json;

bool ClasseActiveFilter::isDeleted(const QVariant &value)
{
    switch (kindOf(value)) {
    case Kind::Bool:
        return value.toBool();
    case Kind::Integer:
        // Only 1 counts: an integer 2 is no deletion, unlike in parseApiBool, where it is true.
        return value.toLongLong() == 1;
    case Kind::Text: {
        const QString t = textForm(value).trimmed().toLower();
        return t == QLatin1String("1") || t == QLatin1String("true");
    }
    // Null and real numbers land here, so neither marks a class as deleted.
    default:
        return false;
    }
}

bool ClasseActiveFilter::isActiveMap(const QVariantMap &classe)
{
    return !isDeleted(at(classe, QStringLiteral("is_deleted")));
}

QList<QVariantMap> ClasseActiveFilter::onlyActiveMaps(const QVariantList &items)
{
    QList<QVariantMap> out;
    for (const QVariant &item : items) {
        const auto m = object(item);
        if (m && isActiveMap(*m))
            out << *m;
    }
    return out;
}

} // namespace app
