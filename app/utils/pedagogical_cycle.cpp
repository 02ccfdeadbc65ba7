/*
 * Maps a cycle written as a number, an abbreviation or free words to one canonical name, which the
 * two predicates then compare. Numbers are tried first, then word fragments in a fixed order where
 * the first match wins.
 */
#include "app/utils/pedagogical_cycle.h"

#include "app/utils/json_reader.h"

namespace app {

QString normalizePedagogicalCycle(const std::optional<QString> &value)
{
    if (!value)
        return QString();
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return QString();
    // A text read as an integer never reaches the word tests; an unlisted number gives the empty
    // text.
    if (const auto n = json::parseIntegerText(trimmed)) {
        switch (*n) {
        case 1:
            return QStringLiteral("Maternelle");
        case 2:
        case 5:
            return QStringLiteral("Primaire");
        case 3:
        case 6:
            return QStringLiteral("Collège");
        case 4:
        case 7:
            return QStringLiteral("Lycée");
        default:
            return QString();
        }
    }
    const QString l = trimmed.toLower();
    auto has = [&l](const char *s) { return l.contains(QString::fromUtf8(s)); };
    auto is = [&l](const char *s) { return l == QString::fromUtf8(s); };
    if (has("maternel") || has("garderie") || has("préscolaire") || has("prescolaire"))
        return QStringLiteral("Maternelle");
    // These abbreviations must be the whole text, since two letters such as "ps" could occur
    // inside an unrelated word.
    if (is("tps") || is("ps") || is("ms") || is("gs"))
        return QStringLiteral("Maternelle");
    if (has("primaire"))
        return QStringLiteral("Primaire");
    // The fragment stops before the accented letter, so "collège" and "college" both match; "lyc"
    // below works the same way.
    if (has("coll"))
        return QStringLiteral("Collège");
    if (has("lyc"))
        return QStringLiteral("Lycée");
    if (has("terminal") || has("termin"))
        return QStringLiteral("Lycée");
    if (is("supérieur") || is("superieur"))
        return QStringLiteral("Supérieur");
    // Unknown words are kept, only re-cased: "TECHNIQUE" becomes "Technique".
    return trimmed.left(1).toUpper() + trimmed.mid(1).toLower();
}

bool isLyceePedagogicalCycle(const std::optional<QString> &value)
{
    return normalizePedagogicalCycle(value) == QStringLiteral("Lycée");
}

bool isPrimairePedagogicalCycle(const std::optional<QString> &value)
{
    const QString c = normalizePedagogicalCycle(value);
    return c == QLatin1String("Primaire") || c == QLatin1String("Maternelle");
}

} // namespace app
