#pragma once

#include "app/utils/money.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace app {

// The five ways the enrolment screens write an amount. Each screen keeps to
// its own form byte for byte, so they are kept together here and nowhere
// else. Every form first rounds to the franc, halves away from zero.
class InscriptionAmountFormats {
public:
    // A real amount to whole francs, halves away from zero; none for NaN or
    // an amount beyond 64 bits.
    static std::optional<Money> toMoney(double amount);

    // The shared panels (discounts, supplies, summary cards, confirmation
    // panels): "#,##0" in fr_FR, groups separated by U+202F, then " GNF".
    static QString panelGnf(double amount);
    // The same digits without the unit ("1 500 000" with U+202F).
    static QString panelDigits(double amount);
    // The form dialog's advance and confirmation texts: groups separated by a
    // plain space, then " FGN".
    static QString formFgn(double amount);
    // The edit rows of the fees step: plain-space groups, then " GNF".
    static QString editRowGnf(double amount);
    // The details page: the whole number without grouping, then " FGN".
    static QString detailsFgn(double amount);
    // The details page's reading of any value: absent gives 0; a number is
    // taken as it is; a text is read as a decimal number (blanks around it
    // allowed, anything else, inner spaces included, counts as 0).
    static QString detailsFgnOf(const QVariant &value);
    // The save-confirmation dialog: the fr_FR currency form with "GNF" and
    // no decimals: U+202F groups, then U+00A0 and "GNF".
    static QString confirmDialogGnf(double amount);
};

} // namespace app
