#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace app {

// The plain arithmetic of the enrolment form's instalments: typed amounts,
// the cap of one instalment, the paid test of a stored instalment and the
// amount still due when an enrolment is edited.
class InscriptionFeeRules
{
public:
    // What is left on an instalment below this counts as nothing left.
    static constexpr double kPaidTolerance = 0.009;

    // A typed instalment amount: spaces removed and trimmed; empty gives 0;
    // commas dropped; none when the rest is not a number.
    static std::optional<double> parseTypedAmount(const QString &text);
    // Negative gives 0; above `max` gives `max` when `max` is above 0.
    static double capAmount(double value, double max);
    // The number N of a key "tranche_N"; 0 for another key or no number.
    static int trancheNumber(const QString &key);
    static QString trancheKey(int number) { return QStringLiteral("tranche_") + QString::number(number); }
    // One month's largest amount: the net tuition over the school months
    // (not rounded); 0 unless both are above 0.
    static double monthMax(double netTuition, qint64 months);
    // The N-th tranche's amount (1-based); 0 outside the plan.
    static double trancheMax(const QList<double> &tranches, int number);
    // Halves away from zero.
    static qint64 roundAmount(double value);

    // A stored instalment (`montant`, `montant_restant`): fully paid when at
    // most the tolerance is left (its whole amount counts as paid), partly
    // paid when more than the tolerance was paid, else not paid.
    struct PaidState
    {
        bool fullyPaid = false;
        bool partlyPaid = false;
        double paid = 0;
        bool counts() const { return fullyPaid || partlyPaid; }
    };
    // `restant` none: nothing paid.
    static PaidState paidState(double montant, std::optional<double> restant);

    // The advance text of the form: every white space removed, "," read as
    // "."; none when it is not a number.
    static std::optional<double> parseAdvanceText(const QString &text);
    // In edit mode, what the form still has to collect: the advance minus
    // the tuition already paid (never below 0), plus the registration-fee
    // delta when it is positive.
    static double amountStillDue(double advance, double tuitionAlreadyPaid, double registrationFeeDelta);
};

} // namespace app
