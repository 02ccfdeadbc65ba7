#pragma once

#include <QString>

namespace app {

// One paid item of a receipt: a month, an instalment, a fee or a supply.
struct ReceiptDetailLine {
    double amount = 0; // GNF
    QString label;

    bool operator==(const ReceiptDetailLine &) const = default;
};

} // namespace app
