#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

namespace app {

// How the payment screen names and marks a method code and a status, and
// writes an amount. Codes and statuses are compared upper-cased.
class DjomyPresentation {
public:
    // The method's label (a translation), else the code itself.
    static QString methodLabel(const QString &code);
    // "smartphone", or "wallet" for the card methods.
    static QString methodIcon(const QString &code);
    static QColor methodColor(const QString &code);

    // The status's label (a translation); another status as it stands,
    // upper-cased; "-" for none.
    static QString statusLabel(const QString &status);
    static QString statusIcon(const QString &status);
    static QColor statusColor(const QString &status);

    // "150 000 GNF" for a number or a numeric text (rounded to the franc),
    // the text itself otherwise, "-" for none.
    static QString formatAmount(const QVariant &value);
};

} // namespace app
