#pragma once

#include <QColor>
#include <QString>

namespace app {

// The fixed colours of the payment provider's screen: one per payment
// method and per transaction status, and the tints of its panels. The page's
// own colour is the theme's primary.
class DjomyPalette {
public:
    // By upper-cased method code; grey for a code it does not know.
    static QColor method(const QString &code);
    // By upper-cased status; blue for any other, and for none.
    static QColor status(const QString &status);

    static QColor errorText();
    static QColor errorFill();
    static QColor successText();
    static QColor successFill();
    static QColor warningText();
    static QColor warningFill();
    static QColor infoFill();
    static QColor gatewayText();
    static QColor gatewayFill();
    static QColor otpAccent();
    static QColor otpFill();
    static QColor doneStep();
    static QColor idleStep();
    static QColor mutedText();
    static QColor terminalFill();
    static QColor terminalText();
    static QColor testFill();
    static QColor testText();
    static QColor boxFill();
    static QColor boxBorder();
};

} // namespace app
