/*
 * Ranks classes by a number derived from their names and picks the next one up within a cycle.
 * levelOf first reads a number from the text, then lets a known class name override it;
 * findNextClass applies it to the "nom" of each class of the cycle and keeps the lowest level
 * above the given one. Nothing is stored between calls.
 */
#include "app/modules/inscriptions/utils/inscription_class_levels.h"

#include <QRegularExpression>

#include <array>

namespace app {

namespace {

struct NamedLevel
{
    // UTF-8 text, hence the fromUtf8 in levelOf before it is compared with the accented class
    // names.
    const char *name;
    int level;
};

// Searched in this order, the first name the class name contains wins:
// "Toute petite section" before "Petite section", "Terminale" before the
// three "Terminal" options.
constexpr std::array<NamedLevel, 24> kNamedLevels{{
    {"Garderie", 0},
    {"Maternelle", 0},
    {"Toute petite section", 0},
    {"Petite section", 1},
    {"Moyenne section", 2},
    {"Grande section", 3},
    {"CP", 1},
    {"CE1", 2},
    {"CE2", 3},
    {"CM1", 4},
    {"CM2", 5},
    {"1er Année", 1},
    {"1ère Année", 1},
    {"1ere Année", 1},
    {"Sixième", 6},
    {"Cinquième", 7},
    {"Quatrième", 8},
    {"Troisième", 9},
    {"Seconde", 10},
    {"Première", 11},
    {"Terminale", 12},
    {"Terminal SS", 13},
    {"Terminal SE", 14},
    {"Terminal SM", 15},
}};

// Returns the first captured number, or 0 when nothing matches or the digits overflow an int.
// levelOf reads 0 as "no number".
int firstNumber(const QRegularExpression &pattern, const QString &text)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const int value = match.captured(1).toInt(&ok);
    return ok ? value : 0;
}

QString textOfKey(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

} // namespace

int InscriptionClassLevels::levelOf(const QString &classeName)
{
    static const QRegularExpression ordinal(QStringLiteral("(\\d+)[èeé]?me?"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression digits(QStringLiteral("(\\d+)"));
    // The ordinal is tried before any bare digits: "Groupe 2 - 7ème" gives 7, where the plain
    // pattern would give 2.
    int level = firstNumber(ordinal, classeName);
    if (level == 0)
        level = firstNumber(digits, classeName);
    const QString lower = classeName.toLower();
    for (const NamedLevel &named : kNamedLevels) {
        // A known name wins over the number: "CM2 A" yields 2 from its digits but returns 5. "7ème
        // année" contains no listed name and keeps its 7.
        if (lower.contains(QString::fromUtf8(named.name).toLower()))
            return named.level;
    }
    return level;
}

std::optional<QVariantMap> InscriptionClassLevels::findNextClass(const QList<QVariantMap> &classes, int level,
                                                                 const QString &cycle)
{
    std::optional<QVariantMap> best;
    int bestLevel = 0;
    for (const QVariantMap &classe : classes) {
        if (textOfKey(classe, QStringLiteral("cycle")) != cycle)
            continue;
        const int candidate = levelOf(textOfKey(classe, QStringLiteral("nom")));
        if (candidate <= level)
            continue;
        // Strictly lower, so the first of equals stays. From level 7 with candidates 9, 8, 8, the
        // 9 is replaced by the first 8 and the second 8 is ignored.
        if (!best || candidate < bestLevel) {
            best = classe;
            bestLevel = candidate;
        }
    }
    return best;
}

std::optional<QVariantMap> InscriptionClassLevels::findNextClass(const QVariantList &classes, int level,
                                                                 const QString &cycle)
{
    QList<QVariantMap> maps;
    maps.reserve(classes.size());
    for (const QVariant &value : classes) {
        // Elements that are not maps are skipped; the others keep their order, which decides
        // between equal levels.
        if (value.typeId() == QMetaType::QVariantMap)
            maps << value.toMap();
    }
    return findNextClass(maps, level, cycle);
}

} // namespace app
