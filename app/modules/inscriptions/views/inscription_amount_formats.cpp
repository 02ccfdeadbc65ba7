/*
 * Writes franc amounts as display text. The formatters round through toMoney to whole francs; the
 * grouped forms add separators in plainGroups or narrowGroups, and then a form adds its unit. An
 * amount that toMoney refuses is written as 0, so a caller gets a readable text and no error.
 */
#include "app/modules/inscriptions/views/inscription_amount_formats.h"

#include <cmath>

namespace app {

namespace {

constexpr QChar kNarrowNoBreakSpace(0x202F);
constexpr QChar kNoBreakSpace(0x00A0);

// Grouped by three with plain spaces (the money type's own form), or 0 when
// the amount cannot be held.
QString plainGroups(double amount)
{
    const std::optional<Money> money = InscriptionAmountFormats::toMoney(amount);
    return Money::groupedDigits(money ? money->francs() : 0);
}

QString narrowGroups(double amount)
{
    // The digits and sign stay as plainGroups wrote them and just the spaces change, which keeps a
    // line break from splitting a number such as 1 500 000.
    QString text = plainGroups(amount);
    text.replace(QLatin1Char(' '), kNarrowNoBreakSpace);
    return text;
}

} // namespace

std::optional<Money> InscriptionAmountFormats::toMoney(double amount)
{
    // NaN must be stopped here: both range comparisons below are false for it, so it would reach
    // the integer conversion, which is undefined for such a value.
    if (!std::isfinite(amount))
        return std::nullopt;
    const double rounded = std::round(amount);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0)
        return std::nullopt;
    return Money::fromFrancs(qint64(rounded));
}

QString InscriptionAmountFormats::panelGnf(double amount)
{
    return narrowGroups(amount) + QStringLiteral(" GNF");
}

QString InscriptionAmountFormats::panelDigits(double amount)
{
    return narrowGroups(amount);
}

QString InscriptionAmountFormats::formFgn(double amount)
{
    return plainGroups(amount) + QStringLiteral(" FGN");
}

QString InscriptionAmountFormats::editRowGnf(double amount)
{
    return plainGroups(amount) + QStringLiteral(" GNF");
}

QString InscriptionAmountFormats::detailsFgn(double amount)
{
    const std::optional<Money> money = toMoney(amount);
    return QString::number(money ? money->francs() : 0) + QStringLiteral(" FGN");
}

QString InscriptionAmountFormats::detailsFgnOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return detailsFgn(0);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return detailsFgn(value.toDouble());
    default:
        break;
    }
    // Blanks around the text are trimmed, so " 1500.5 " reads as 1500.5 and gives "1501 FGN",
    // while "1 500" fails on its inner space and gives "0 FGN".
    bool ok = false;
    const double read = value.toString().trimmed().toDouble(&ok);
    return detailsFgn(ok ? read : 0);
}

QString InscriptionAmountFormats::confirmDialogGnf(double amount)
{
    return narrowGroups(amount) + kNoBreakSpace + QStringLiteral("GNF");
}

} // namespace app
