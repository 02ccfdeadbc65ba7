/*
 * Static helpers without shared state: typed or stored values go in and a plain amount or state
 * comes out. The two parsers treat a comma differently: "12,500" becomes 12500 in parseTypedAmount
 * and 12.5 in parseAdvanceText, so they are not interchangeable.
 */
#include "app/modules/inscriptions/controllers/inscription_fee_rules.h"

#include "app/services/inscriptions/inscription_remise_helper.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace app {

std::optional<double> InscriptionFeeRules::parseTypedAmount(const QString &text)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char(' '));
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty())
        return 0.0;
    // Runs after the empty test, so a text of commas alone gives none, not 0.
    cleaned.remove(QLatin1Char(','));
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double InscriptionFeeRules::capAmount(double value, double max)
{
    if (value < 0)
        return 0;
    // A max of 0 means no ceiling, so a 0 from monthMax or trancheMax passed here leaves the value
    // uncapped.
    if (max > 0 && value > max)
        return max;
    return value;
}

int InscriptionFeeRules::trancheNumber(const QString &key)
{
    static const QString prefix = QStringLiteral("tranche_");
    if (!key.startsWith(prefix))
        return 0;
    bool ok = false;
    const int number = key.mid(prefix.size()).toInt(&ok);
    return ok ? number : 0;
}

double InscriptionFeeRules::monthMax(double netTuition, qint64 months)
{
    if (months > 0 && netTuition > 0)
        return netTuition / double(months);
    return 0;
}

double InscriptionFeeRules::trancheMax(const QList<double> &tranches, int number)
{
    if (number < 1 || number > tranches.size())
        return 0;
    return tranches.at(number - 1);
}

qint64 InscriptionFeeRules::roundAmount(double value)
{
    return InscriptionRemiseHelper::roundHalfAway(value);
}

// For montant 500, a restant of 200 gives partly paid with 300, and 0.005 gives fully paid with
// 500. A montant of 0 is never fully paid.
InscriptionFeeRules::PaidState InscriptionFeeRules::paidState(double montant, std::optional<double> restant)
{
    PaidState state;
    const double left = restant.value_or(montant);
    const double paid = std::max(0.0, montant - left);
    if (left <= kPaidTolerance && montant > 0) {
        state.fullyPaid = true;
        state.paid = montant;
    } else if (paid > kPaidTolerance) {
        state.partlyPaid = true;
        state.paid = paid;
    }
    return state;
}

std::optional<double> InscriptionFeeRules::parseAdvanceText(const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s"));
    QString cleaned = text;
    cleaned.remove(spaces);
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Each part is clamped separately, so overpaid tuition cannot eat the fee: advance 300, paid 500
// and delta 50 give 50.
double InscriptionFeeRules::amountStillDue(double advance, double tuitionAlreadyPaid, double registrationFeeDelta)
{
    return std::max(0.0, advance - tuitionAlreadyPaid) + std::max(0.0, registrationFeeDelta);
}

} // namespace app
