/*
 * Reduces a free cycle text to an enum value, from which the colour and the icon are chosen. Both
 * lookups go through the same classification, so a text recognised for one is recognised for the
 * other.
 */
#include "app/core/constants/cycle_palette.h"

namespace app {

CyclePalette::Cycle CyclePalette::of(const std::optional<QString> &cycle)
{
    // No cycle becomes an empty text, which matches none of the names and ends as Other.
    const QString text = cycle.value_or(QString()).toLower();
    if (text == QLatin1String("maternelle"))
        return Cycle::Maternelle;
    if (text == QLatin1String("primaire"))
        return Cycle::Primaire;
    // The accented spelling needs a UTF-16 literal; a Latin-1 view would read the UTF-8 bytes of
    // "è" as two characters and not match.
    if (text == QStringLiteral("collège") || text == QLatin1String("college"))
        return Cycle::College;
    if (text == QStringLiteral("lycée") || text == QLatin1String("lycee"))
        return Cycle::Lycee;
    if (text == QStringLiteral("supérieur") || text == QLatin1String("superieur"))
        return Cycle::Superieur;
    return Cycle::Other;
}

QColor CyclePalette::color(const std::optional<QString> &cycle, const QColor &fallback)
{
    switch (of(cycle)) {
    case Cycle::Maternelle:
        return QColor(0xE9, 0x1E, 0x63);
    case Cycle::Primaire:
        return QColor(0x43, 0xA0, 0x47);
    case Cycle::College:
        return QColor(0x1E, 0x88, 0xE5);
    case Cycle::Lycee:
        return QColor(0xEF, 0x6C, 0x00);
    case Cycle::Superieur:
        return QColor(0x6A, 0x1B, 0x9A);
    case Cycle::Other:
        // Other leaves the switch for the caller's fallback. With no default label, the compiler
        // can warn when a new cycle is not handled here.
        break;
    }
    return fallback;
}

QString CyclePalette::iconName(const std::optional<QString> &cycle)
{
    switch (of(cycle)) {
    case Cycle::Maternelle:
        return QStringLiteral("smile");
    case Cycle::Primaire:
        return QStringLiteral("book-open");
    case Cycle::College:
        return QStringLiteral("school");
    case Cycle::Lycee:
        return QStringLiteral("book");
    case Cycle::Superieur:
        return QStringLiteral("brain");
    case Cycle::Other:
        break;
    }
    return QStringLiteral("layers");
}

} // namespace app
