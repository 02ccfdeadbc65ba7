/*
 * Reduces the spellings of an option to one of three codes, or to none. A text that already is a
 * code is accepted in either case; otherwise a word stem is looked for in the lowercased text
 * without its accents.
 */
#include "app/modules/inscriptions/utils/inscription_lycee_option_helper.h"

namespace app {

std::optional<QString> InscriptionLyceeOptionHelper::normalizeFromApi(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString upper = trimmed.toUpper();
    if (upper == QLatin1String("SS") || upper == QLatin1String("SE") || upper == QLatin1String("SM"))
        return upper;
    QString lower = trimmed.toLower();
    // Done after lowercasing, so capital accented letters are covered too: "MATHÉMATIQUES" becomes
    // "mathematiques" and matches the stem "mathemat".
    lower.replace(QChar(0x00E9), QLatin1Char('e')); // é
    lower.replace(QChar(0x00E8), QLatin1Char('e')); // è
    lower.replace(QChar(0x00EA), QLatin1Char('e')); // ê
    if (lower.contains(QLatin1String("social")))
        return QStringLiteral("SS");
    if (lower.contains(QLatin1String("experiment")))
        return QStringLiteral("SE");
    if (lower.contains(QLatin1String("mathemat")))
        return QStringLiteral("SM");
    return std::nullopt;
}

std::optional<QString> InscriptionLyceeOptionHelper::normalizeFromApi(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // The explicit optional selects the other overload; a bare QString would convert equally well
    // to either parameter type and make the call ambiguous.
    return normalizeFromApi(std::optional<QString>(value.toString()));
}

} // namespace app
