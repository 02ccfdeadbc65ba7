#pragma once

#include <QString>

#include <functional>

namespace app {

// One key per payment means: "especes", "mobile_money", "virement", "djomy",
// "cheque", "autre", or a cleaned key of its own ("carte_bancaire").
QString normalizeFinancePaymentModeKey(const QString &mode);

// Looks a translation key up; returns the key itself when it has no text.
using TranslationLookup = std::function<QString(const QString &key)>;

// The translated label of "finance_vue_ensemble_mode_<key>", else the input
// trimmed, else the label of "autre".
QString financePaymentModeLabel(const QString &mode, const TranslationLookup &translate);

} // namespace app
