#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace app {

// The order of the classes of one cycle, read from their names ("CM2 A",
// "7ème année", "Terminale SM"), and the class a student who passes goes to.
class InscriptionClassLevels
{
public:
    // The level of a class name; 0 when it names none.
    static int levelOf(const QString &classeName);
    // The class of `cycle` (compared exactly) with the lowest level above
    // `level`, the first in list order between equals; none when there is
    // none (the search never leaves the cycle).
    static std::optional<QVariantMap> findNextClass(const QList<QVariantMap> &classes, int level, const QString &cycle);
    static std::optional<QVariantMap> findNextClass(const QVariantList &classes, int level, const QString &cycle);
};

} // namespace app
