#pragma once

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace app {

// Keeps the classes that are not marked deleted, from loosely typed maps.
class ClasseActiveFilter
{
public:
    // true, the integer 1, or the text "1"/"true" (trimmed, any case).
    static bool isDeleted(const QVariant &value);
    static bool isActiveMap(const QVariantMap &classe);
    // The elements that are maps and active, in order; others are dropped.
    static QList<QVariantMap> onlyActiveMaps(const QVariantList &items);
};

} // namespace app
