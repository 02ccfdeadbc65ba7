/*
 * Maps a cycle to its French label and a text back to a cycle; each label produced here is read
 * back as the same cycle.
 */
#include "app/data/models/cycle.h"

namespace app {

QString cycleLabel(Cycle cycle)
{
    switch (cycle) {
    case Cycle::maternelle:
        return QStringLiteral("Maternelle");
    case Cycle::primaire:
        return QStringLiteral("Primaire");
    case Cycle::college:
        return QStringLiteral("Collège");
    case Cycle::lycee:
        return QStringLiteral("Lycée");
    case Cycle::superieur:
        return QStringLiteral("Supérieur");
    }
    // Reached only by a value outside the five enumerators, such as a cast integer.
    return QString();
}

Cycle cycleFromString(const std::optional<QString> &text)
{
    if (!text)
        return Cycle::primaire;
    // Lower-casing covers accented capitals too, so "LYCÉE" matches "lycée".
    const QString t = text->toLower();
    if (t == QLatin1String("maternelle"))
        return Cycle::maternelle;
    if (t == QLatin1String("primaire"))
        return Cycle::primaire;
    // The accented spelling needs QStringLiteral: QLatin1String would take each byte of a UTF-8
    // "è" as a separate character and never match.
    if (t == QLatin1String("college") || t == QStringLiteral("collège"))
        return Cycle::college;
    if (t == QLatin1String("lycee") || t == QStringLiteral("lycée"))
        return Cycle::lycee;
    if (t == QLatin1String("superieur") || t == QStringLiteral("supérieur"))
        return Cycle::superieur;
    return Cycle::primaire;
}

} // namespace app
